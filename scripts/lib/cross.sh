# The Linux cross targets: Debian's cross compiler for each, the target's libraries (multiarch
# packages, or a sysroot of unpacked packages where they cannot be installed beside this system's).

# Each target as its Debian architecture (the name of its stage of scripts/test) = the cross
# compiler's triplet; cmake/TRIPLET.cmake is its toolchain file.
cross_targets=(arm64=aarch64-linux-gnu i386=i686-linux-gnu armhf=arm-linux-gnueabihf
    s390x=s390x-linux-gnu)
cross_archs=("${cross_targets[@]%%=*}")
declare -A cross_triplets=()
for target in "${cross_targets[@]}"; do
    cross_triplets[${target%%=*}]="${target#*=}"
done
unset target

is_cross() { [ -n "${cross_triplets[$1]:-}" ]; }
# Architectures whose libc6 cannot be installed beside this one's (the registry has no security
# updates for them, so the versions differ): their libraries go into a sysroot of their own.
sysroot_archs=(s390x)
# What the cross builds link and run: SDL2 (and the OpenGL libraries it loads), MPFR.
cross_libraries=(libsdl2-dev libmpfr-dev libgl1 libglx-mesa0 libgl1-mesa-dri)

cross_cache="$cache_root/mandelbrot-cross"

uses_sysroot() { [[ " ${sysroot_archs[*]} " == *" $1 "* ]]; }

# cross_packages ARCH: ARCH's cross compiler and, where ARCH has no sysroot, the program's libraries
# for ARCH as multiarch packages, one a line.
cross_packages() {
    echo "g++-${cross_triplets[$1]}"
    uses_sysroot "$1" || printf '%s\n' "${cross_libraries[@]/%/:$1}"
}

# ensure_architecture ARCH: ARCH added to dpkg, where its libraries are installed as multiarch
# packages.
ensure_architecture() {
    if ! uses_sysroot "$1" && [ "$1" != "$(dpkg --print-architecture)" ] &&
        ! grep -qx "$1" <<<"$(dpkg --print-foreign-architectures)"; then
        with_apt_lock as_root dpkg --add-architecture "$1"
    fi
}

# ensure_cross_packages ARCH: what a cross build for ARCH needs (cross_packages, with ARCH added to
# dpkg, or the libraries unpacked into its sysroot).
ensure_cross_packages() {
    local arch="$1" packages
    ensure_architecture "$arch"
    mapfile -t packages < <(cross_packages "$arch")
    ensure_packages "${packages[@]}"
    if uses_sysroot "$arch"; then
        ensure_sysroot "$arch"
    fi
}

# cross_sysroot ARCH: the folder the ARCH libraries are unpacked into.
cross_sysroot() { echo "$cross_cache/sysroot-$1"; }

# ensure_sysroot ARCH: the cross libraries with everything they depend on, for ARCH alone, fetched
# by an apt of its own (its own state, no other architecture, Debian's archive without the
# security suite) and unpacked with dpkg-deb into the sysroot; the system's dpkg is not touched.
# Kept in the cache; made again when the list of libraries changes; by one stage at a time.
ensure_sysroot() {
    mkdir -p "$cross_cache"
    with_lock "$cross_cache/sysroot-$1.lock" "waiting for the $1 sysroot, which another stage is making" \
        make_sysroot "$1"
}

make_sysroot() {
    local arch="$1" sysroot
    sysroot="$(cross_sysroot "$arch")"
    # The list names the layout too, so that a sysroot unpacked before it was merged is made again.
    local wanted=("${cross_libraries[@]}" libc6-dev libstdc++6) layout="merged-usr"
    [ -f "$sysroot/.packages" ] && [ "$(cat "$sysroot/.packages")" = "$layout ${wanted[*]}" ] &&
        return 0
    local apt="$cross_cache/apt-$arch" started=$SECONDS sources
    rm -rf "$apt" "$sysroot"
    mkdir -p "$apt/state/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$sysroot"
    touch "$apt/state/status"
    sources="$apt/debian.$(debian_sources_kind)"
    debian_sources >"$sources"
    local options=(-o "APT::Architecture=$arch" -o "APT::Architectures::=$arch"
        -o "Dir::State=$apt/state" -o "Dir::State::status=$apt/state/status"
        -o "Dir::Cache=$apt/cache" -o "Dir::Etc::SourceList=$sources"
        -o "Dir::Etc::SourceParts=$apt/parts" -o Debug::NoLocking=1)
    # As root, apt would download as its user _apt, who cannot write into root's cache.
    [ "$(id -u)" -ne 0 ] || options+=(-o APT::Sandbox::User=root)
    apt-get "${options[@]}" update -q </dev/null >/dev/null
    apt-get "${options[@]}" install --download-only -y -q --no-install-recommends \
        "${wanted[@]}" </dev/null >/dev/null
    local deb
    for deb in "$apt/cache/archives/"*.deb; do
        dpkg-deb -x "$deb" "$sysroot"
    done
    merge_usr "$sysroot"
    echo "$layout ${wanted[*]}" >"$sysroot/.packages"
    echo "$arch sysroot: $(ls "$apt/cache/archives/"*.deb | wc -l) packages unpacked in" \
        "$((SECONDS - started)) s ($sysroot)"
    rm -rf "$apt"
}

# merge_usr DIR: DIR's /bin, /sbin and /lib* as links into /usr, the layout of Debian 12 and later
# systems (where a merged-/usr libc6 ships its loader in /usr/lib only, but programs name it by
# /lib/ld64.so.1), whichever layout the unpacked packages had.
merge_usr() {
    local dir="$1" top
    for top in bin sbin lib lib32 lib64 libx32; do
        if [ -d "$dir/$top" ] && [ ! -L "$dir/$top" ]; then
            mkdir -p "$dir/usr/$top"
            cp -a "$dir/$top/." "$dir/usr/$top/"
            rm -rf "${dir:?}/$top"
        fi
        if [ -d "$dir/usr/$top" ] && [ ! -e "$dir/$top" ]; then
            ln -s "usr/$top" "$dir/$top"
        fi
    done
}

# cross_cmake_args ARCH SOURCE: the configure arguments of a build for ARCH from SOURCE.
cross_cmake_args() {
    local arch="$1" source="$2"
    printf '%s\n' "-DCMAKE_TOOLCHAIN_FILE=$source/cmake/${cross_triplets[$arch]}.cmake"
    if uses_sysroot "$arch"; then
        printf '%s\n' "-DCMAKE_SYSROOT=$(cross_sysroot "$arch")"
    fi
}

# run_cross ARCH: the cross build for ARCH; under qemu, the arithmetic tests and the colours as SDL
# reads them back (on a private Xvfb), then the program itself as a row of the platform test.
run_cross() {
    local arch="$1" stage_started=$SECONDS
    step "$arch: cross build; the arithmetic tests, the colours read back and the program under qemu"
    local build="$root/build-$arch" args
    ! uses_sysroot "$arch" || ensure_sysroot "$arch"
    mapfile -t args < <(cross_cmake_args "$arch" "$root")
    ensure_cross_gtest "$root/cmake/${cross_triplets[$arch]}.cmake" "$build/googletest" "${args[@]:1}"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "${args[@]}" \
        -DCMAKE_FIND_ROOT_PATH="$build/googletest" -DMANDELBROT_TESTS=ON \
        -DMANDELBROT_WARNINGS_AS_ERRORS=ON | grep 'Mandelbrot arithmetic'
    cmake --build "$build" --parallel "$jobs"
    local exe
    for exe in mandelbrot tests/picture_test; do
        printf '%s: %s\n' "$exe" "$(readelf -h "$build/$exe" | sed -n 's/ *Machine: *//p')"
    done
    # qemu takes the target's loader and libraries from the sysroot, where there is one.
    if uses_sysroot "$arch"; then
        local -x QEMU_LD_PREFIX
        QEMU_LD_PREFIX="$(cross_sysroot "$arch")"
    fi
    with_private_xvfb ctest --test-dir "$build" --output-on-failure
    run_platform_test "$arch" "MANDELBROT_${arch^^}_EXE" "$build/mandelbrot"
    echo "$arch stage: $((SECONDS - stage_started)) s"
}

# with_private_xvfb COMMAND...: the command as a client of an Xvfb of its own (1024 x 768, 24 bits)
# that admits only the holders of a random cookie, and of no other display or session of the
# caller's; Xvfb picks a free display number itself (-displayfd), so that two stages starting at
# once never take the same. Ended afterwards.
with_private_xvfb() {
    local dir cookie pid number="" status=0
    dir="$(mktemp -d)"
    cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
    # The server takes the cookie of every entry, whatever display it names.
    xauth -q -f "$dir/server" add :0 . "$cookie"
    # Made here: the background job below opens it only once it runs, after the loop may look.
    : >"$dir/display"
    Xvfb -displayfd 3 -auth "$dir/server" -screen 0 1024x768x24 -nolisten tcp \
        3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    pid=$!
    for _ in $(seq 600); do
        number="$(head -n 1 "$dir/display")"
        [ -z "$number" ] && kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$number" ]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        kill "$pid" 2>/dev/null || true
        rm -rf "$dir"
        return 1
    fi
    xauth -q -f "$dir/client" add ":$number" . "$cookie"
    without_callers_session DISPLAY=":$number" XAUTHORITY="$dir/client" "$@" || status=$?
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$dir"
    return "$status"
}
