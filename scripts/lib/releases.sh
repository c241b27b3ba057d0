# SDL releases as generations of their own: the SDL 2 of systems whose own archives cannot be
# reached here, built from the release's source on this system with SDL's own defaults (its X11
# and Wayland drivers, libdecor through its development files, as those systems' packages build
# it), kept in the cache; the program built against each, its tests run with it, and its rows
# (tests/platform_test.cpp, stage sdl-releases) run on this system's desktops.

# Each release one record: its version, its source archive, the archive's SHA-256, and the systems
# that ship it (blanks as _). A new release is one record and its archive.
sdl_release_records=(
    "2.0.20 SDL2-2.0.20.tar.gz efa76ec546bb924c0b65c52d2c538a29370c064a885770c91a1df94a498cb834 Ubuntu_22.04_LTS_and_Linux_Mint_21"
    "2.30.0 SDL2-2.30.0.tar.gz 182875a7056f80571492ae1b8760ca7850f55dd7266c8ba444a0fff3be70b8fc Ubuntu_24.04_LTS_and_Linux_Mint_22"
)
# Where the archives are looked for, in turn: the folder MANDELBROT_SDL_ARCHIVES names, if set,
# the shared folder beside the project's, and the cache, where an archive found once is kept.
sdl_archives="$root/../shared/sdl"
sdl_archive_cache="$cache_root/mandelbrot-testing/sdl-archives"
sdl_archive_folders=(${MANDELBROT_SDL_ARCHIVES:+"$MANDELBROT_SDL_ARCHIVES"} "$sdl_archives"
    "$sdl_archive_cache")
# What SDL's video drivers build against (X11 and its extensions, Wayland, libdecor, EGL and
# OpenGL), besides the build's own packages.
sdl_release_build_packages=(libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev
    libxi-dev libxss-dev libxkbcommon-dev libwayland-dev wayland-protocols libdecor-0-dev libegl-dev
    libgl-dev libgles-dev libdbus-1-dev)

# sdl_release_prefix VERSION: where the release is installed.
sdl_release_prefix() {
    echo "$cache_root/mandelbrot-testing/sdl-$1"
}

# find_sdl_archive NAME SHA256: the archive's path, from the shared folder or the cache, its
# checksum checked; where it is in neither, says whether no such file is there or which file has
# another checksum (and which), and what to put where.
find_sdl_archive() {
    local name="$1" sum="$2" folder path found wrong=()
    for folder in "${sdl_archive_folders[@]}"; do
        path="$folder/$name"
        [ -f "$path" ] || continue
        found="$(sha256sum <"$path" | cut -d' ' -f1)"
        if [ "$found" != "$sum" ]; then
            wrong+=("$path has SHA-256 $found")
            continue
        fi
        if [ "$path" != "$sdl_archive_cache/$name" ]; then
            mkdir -p "$sdl_archive_cache"
            cp "$path" "$sdl_archive_cache/$name"
        fi
        echo "$path"
        return 0
    done
    if [ "${#wrong[@]}" -gt 0 ]; then
        for found in "${wrong[@]}"; do
            echo "$found, not the record's: another file than the release's archive" >&2
        done
    else
        echo "no file $name in ${sdl_archive_folders[*]}" >&2
    fi
    echo "put the release's source archive, $name with SHA-256 $sum, in one of those folders (or" \
        "name its folder in MANDELBROT_SDL_ARCHIVES)" >&2
    return 1
}

# ensure_sdl_release VERSION ARCHIVE SHA256: the release built from its archive and installed in
# its prefix, once for each archive; one stage at a time builds it.
ensure_sdl_release() {
    local prefix
    prefix="$(sdl_release_prefix "$1")"
    mkdir -p "$(dirname "$prefix")"
    with_lock "$prefix.lock" "waiting for SDL $1's build, which another stage is making" \
        build_sdl_release_once "$@" "$prefix"
}

build_sdl_release_once() { # VERSION ARCHIVE SHA256 PREFIX
    [ -f "$4/built-from-$3" ] || build_sdl_release "$@"
}

# build_sdl_release VERSION ARCHIVE SHA256 PREFIX: SDL's own build of the release, with its
# defaults, installed in PREFIX; its video drivers as SDL's configuration reports them.
build_sdl_release() {
    local archive work status=0
    archive="$(find_sdl_archive "$2" "$3")" || return
    echo "building SDL $1 from $archive"
    work="$(mktemp -d)"
    tar -xzf "$archive" -C "$work"
    rm -rf "$4"
    {
        cmake -S "$work/SDL2-$1" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DSDL_STATIC=OFF \
            -DSDL_TEST=OFF -DCMAKE_INSTALL_PREFIX="$4" &&
            cmake --build "$work/build" --parallel "$jobs" &&
            cmake --install "$work/build"
    } >"$work/build.log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$work/build.log" >&2
    else
        grep -E '^-- +SDL_(X11|WAYLAND|WAYLAND_LIBDECOR|OPENGL|OPENGLES) +\(Wanted: ' \
            "$work/build.log" || true
        touch "$4/built-from-$3"
    fi
    rm -rf "$work"
    return "$status"
}

# with_each_sdl_release COMMAND...: for each release, SDL built (once), then COMMAND VERSION PREFIX
# SHIPPED (the systems that ship it); fails where any did.
with_each_sdl_release() {
    local record version archive sum shipped status=0
    for record in "${sdl_release_records[@]}"; do
        read -r version archive sum shipped <<<"$record"
        ensure_sdl_release "$version" "$archive" "$sum" || { status=1; continue; }
        "$@" "$version" "$(sdl_release_prefix "$version")" "${shipped//_/ }" || status=1
    done
    return "$status"
}

# run_sdl_releases: for each release, the program built against it with warnings as errors, its
# own failure lines, its close during the pass and SDL's read-back run with it, and its rows on
# this system's desktops.
run_sdl_releases() {
    with_each_sdl_release run_sdl_release
}

# run_sdl_release VERSION PREFIX SHIPPED: the program built against the release and run with it.
run_sdl_release() {
    local build="$root/build-sdl-$1" status=0 libraries
    step "sdl-releases: SDL $1 ($3), built from its source"
    configure_and_build g++ "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$2" \
        >/dev/null || return
    # (Read whole first: grep -q ends at its first match, and under pipefail a writer still
    # writing into the closed pipe makes the pipeline fail.)
    libraries="$(ldd "$build/mandelbrot")"
    echo "the program's SDL: $(awk '/libSDL2/ { print $3 }' <<<"$libraries")"
    if ! grep -qF "$2/lib" <<<"$libraries"; then
        echo "the program was not linked against SDL $1" >&2
        return 1
    fi
    (cd "$build" && ctest --output-on-failure -R '^(sdl|program|harness)$') || status=1
    MANDELBROT_SDL_RELEASE="$1" run_platform_test sdl-releases MANDELBROT_SDL_RELEASE_EXE \
        "$build/mandelbrot" || status=1
    return "$status"
}
