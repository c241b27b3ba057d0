# The Windows cross build: SDL2 (and GoogleTest, through ensure_cross_gtest) built with MinGW-w64
# from Debian's sources, kept outside the clone so that later runs on the same machine reuse them.

windows_cache="$cache_root/mandelbrot-mingw"
windows_toolchain="$root/cmake/x86_64-w64-mingw32.cmake"
# What the Windows build and its checks need on this system: the cross compiler, GoogleTest's
# sources, Wine, and icoutils for the program's icon.
windows_packages=(g++-mingw-w64-x86-64-posix googletest wine wine64 icoutils)

# A deb-src entry beside each Debian entry, so that apt-get can fetch source packages.
ensure_debian_sources() {
    if apt-get source --download-only --print-uris libsdl2 </dev/null >/dev/null 2>&1; then
        return 0
    fi
    with_apt_lock add_debian_sources
}

add_debian_sources() {
    local kind
    kind="$(debian_sources_kind)"
    debian_sources --all | sed 's/^Types: deb$/Types: deb-src/; s/^deb /deb-src /' |
        as_root tee "/etc/apt/sources.list.d/debian-src.$kind" >/dev/null || return
    as_root apt-get "${apt_wait[@]}" update -q </dev/null >/dev/null
}

# SDL2 (the version Debian ships), static, for MinGW-w64: in $windows_cache/sdl2.
ensure_mingw_sdl2() {
    local prefix="$windows_cache/sdl2"
    [ -f "$prefix/lib/libSDL2.a" ] && return 0
    ensure_debian_sources
    local work="$windows_cache/sdl2-source"
    rm -rf "$work"
    mkdir -p "$work"
    (cd "$work" && apt-get source --download-only libsdl2 </dev/null >/dev/null)
    tar -xf "$work"/libsdl2_*.orig.tar.* -C "$work"
    local source
    source="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'SDL2-*' | head -n 1)"
    echo "Building $(basename "$source") for MinGW-w64 (once; kept in $windows_cache)"
    local started=$SECONDS
    cmake -S "$source" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
    cmake --build "$work/build" --parallel "$jobs" >/dev/null
    cmake --install "$work/build" >/dev/null
    rm -rf "$work"
    echo "SDL2 for MinGW-w64 built in $((SECONDS - started)) s"
}

# ensure_windows_cache: SDL2 and GoogleTest for MinGW-w64 and a Wine prefix, made once in the
# cache by one stage at a time (a second stage would build into a half-unpacked tree).
ensure_windows_cache() {
    mkdir -p "$windows_cache"
    with_lock "$windows_cache.lock" \
        "waiting for the MinGW-w64 libraries and the Wine prefix, which another stage is making" \
        make_windows_cache
}

make_windows_cache() {
    ensure_mingw_sdl2 && ensure_cross_gtest "$windows_toolchain" "$windows_cache/gtest" &&
        WINEPREFIX="$windows_cache/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
            ensure_wine_prefix
}

# use_wine_prefix STAGE: a copy of the cache's Wine prefix in the clone's build-wine, for the stage
# and the programs it starts: no debug output, no offer to install Mono or Gecko. A prefix has one
# Wine server, which the tests end after each program; another stage (of this clone or another)
# has a prefix, and a server, of its own.
use_wine_prefix() {
    local prefix="$root/build-wine/$1"
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    cp -a "$windows_cache/wineprefix" "$prefix"
    export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# A Wine prefix at $WINEPREFIX, made once (Wine would make it on first use, silently).
# Wine's Direct3D runs its command stream on a thread of its own by default (csmt); with it, about
# one close in eight during the pass ended in a segmentation fault inside Wine's process exit
# (status 139), never with it off. The program is the same either way; the prefix turns it off.
ensure_wine_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        local started=$SECONDS
        wineboot --init >/dev/null 2>&1
        wineserver -w
        echo "Wine prefix made in $((SECONDS - started)) s"
    fi
    if ! grep -q '^"csmt"=dword:00000000' "$WINEPREFIX/user.reg"; then
        wine reg add 'HKCU\Software\Wine\Direct3D' /v csmt /t REG_DWORD /d 0 /f >/dev/null 2>&1
        wineserver -w
    fi
}

# check_windows_resources EXE: the program carries data/icons/mandelbrot.ico, image for image, and
# a version resource naming the project's version.
check_windows_resources() {
    local exe="$1" work
    work="$(mktemp -d)"
    mkdir "$work/built" "$work/source"
    wrestool --extract --type=14 --output="$work/mandelbrot.ico" "$exe"
    icotool --extract --output="$work/built" "$work/mandelbrot.ico"
    icotool --extract --output="$work/source" "$root/data/icons/mandelbrot.ico"
    if ! diff -r "$work/source" "$work/built" >/dev/null || [ -z "$(ls "$work/source")" ]; then
        echo "$exe does not carry the images of data/icons/mandelbrot.ico" >&2
        rm -rf "$work"
        return 1
    fi
    echo "icon: $(ls "$work/built" | sed 's/^mandelbrot_[0-9]*_//; s/\.png$//' | paste -sd ' ')"
    local strings
    strings="$(wrestool --extract --raw --type=16 "$exe" | iconv -f UTF-16LE -t UTF-8 2>/dev/null |
        tr -c '[:print:]' '\n' | grep -v '^.\?$' | paste -sd '|')"
    rm -rf "$work"
    echo "version resource: $strings"
    local name
    for name in ProductName FileDescription LegalCopyright; do
        grep -q "|$name|[^|]" <<<"$strings" || { echo "the version resource has no $name" >&2; return 1; }
    done
    for name in FileVersion ProductVersion; do
        grep -q "|$name|$(project_version)|" <<<"$strings" ||
            { echo "the version resource's $name is not $(project_version)" >&2; return 1; }
    done
}

run_windows() {
    step "windows: MinGW-w64 cross build; the arithmetic tests and the program under Wine"
    local stage_started=$SECONDS
    ensure_windows_cache
    local build="$root/build-windows"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" \
        -DCMAKE_FIND_ROOT_PATH="$windows_cache/sdl2;$windows_cache/gtest" \
        -DMANDELBROT_TESTS=ON -DMANDELBROT_WARNINGS_AS_ERRORS=ON | grep 'Mandelbrot arithmetic'
    cmake --build "$build" --parallel "$jobs"
    check_windows_resources "$build/mandelbrot.exe"
    use_wine_prefix windows
    ctest --test-dir "$build" --output-on-failure
    # The program itself, on the private display, driven by the Linux test build.
    local status=0
    run_platform_test windows MANDELBROT_WINDOWS_EXE "$build/mandelbrot.exe" || status=$?
    wineserver -k 2>/dev/null || true
    echo "windows stage: $((SECONDS - stage_started)) s"
    return "$status"
}
