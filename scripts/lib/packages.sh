# The packages and their checks, for the package stage of scripts/test: the .deb for amd64, arm64
# and armhf, built on the oldest generation the program supports, as portable binaries are built on
# the oldest system they run on (what links against its C library and SDL runs on every later
# one); the Windows zip, built here; each built twice, elsewhere the second time, to show that they
# are reproducible; checked with the lintian and the AppStream validator of two Debian releases;
# and installed with apt in a minimal system of every generation.

# The architectures of the .deb packages besides amd64 (Raspberry Pi OS's 32-bit users among them).
package_cross_archs=(arm64 armhf)
# The generation whose suite builds the .deb packages, and the one whose suite checks them a second
# time beside this system (Debian 13's lintian, and AppStream 1.0, which fails on any warning), each
# in a chroot of the stage's own (package_chroot).
package_build_generation=debian11
package_check_generation=debian13
# What the build chroot needs besides the build's packages and the cross compilers
# (CPack finds the shared libraries a program needs with file).
package_build_packages=(dpkg-dev file git diffoscope-minimal)
# What checking the packages needs.
package_check_packages=(lintian desktop-file-utils appstream man-db)
# What the package stage needs on this system: checking the packages, unpacking and comparing
# them, the chroots, and the Windows build.
package_host_packages=(dpkg-dev "${package_check_packages[@]}" unzip diffoscope-minimal debootstrap
    "${windows_packages[@]}")

# AppStream's warnings about the metadata that stand by decision, on every validator that gives
# them: the component id is the program's own name, not a reverse domain name, and there is no
# homepage, because the project has neither a domain nor a home of its own yet, and neither may be
# invented (docs/packaging.md says what changes once it has). Every other warning or error fails.
appstream_accepted=(cid-desktopapp-is-not-rdns url-homepage-missing)
# The one lintian tag those two raise (on a validator that fails on any warning, AppStream 1.0),
# overridden in the package for that reason (data/mandelbrot.lintian-overrides).
lintian_overridden_tag=appstream-metadata-validation-failed

# The suites the amd64 package is installed in, with apt, each a minimal system of its own kept in
# the cache (not a chroot that holds the build's packages: apt must bring every dependency itself):
# Debian 11, 12, 13 and testing.
install_suites=(bullseye bookworm trixie forky)
# What a desktop has besides: the OpenGL libraries and drivers SDL's renderer loads and draws with.
install_desktop_packages=(libgl1 libglx-mesa0 libgl1-mesa-dri)

# install_chroot_of SUITE: the minimal system the packages are installed in.
install_chroot_of() {
    echo "$cache_root/mandelbrot-testing/install-$1"
}

# make_packages SOURCE OUT ARCH...: the packages of the source in SOURCE for each ARCH (amd64 and
# the cross architectures: a .deb; windows: the zip), built in OUT/ARCH and gathered in
# OUT/package-files.
make_packages() {
    local source="$1" out="$2" arch
    shift 2
    mkdir -p "$out/package-files"
    for arch in "$@"; do
        local args=()
        case "$arch" in
        amd64) ;;
        windows) args=(-DCMAKE_TOOLCHAIN_FILE="$source/cmake/x86_64-w64-mingw32.cmake" -DCMAKE_FIND_ROOT_PATH="$windows_cache/sdl2") ;;
        *) mapfile -t args < <(cross_cmake_args "$arch" "$source") ;;
        esac
        cmake -S "$source" -B "$out/$arch" -DCMAKE_BUILD_TYPE=Release \
            -DMANDELBROT_WARNINGS_AS_ERRORS=ON "${args[@]}" >/dev/null
        cmake --build "$out/$arch" --parallel "$jobs" >/dev/null
        rm -rf "$out/$arch/package"
        (cd "$out/$arch" && cpack >/dev/null)
        cp "$out/$arch/package/"*.{deb,zip} "$out/package-files/" 2>/dev/null || true
    done
}

# check_reproducible OUT STARTED ARCH...: the source built again for each ARCH, later, in another
# folder under another name, must give the same bytes as the packages in OUT/package-files; where
# they differ, diffoscope says where. STARTED is the $SECONDS at which the first build began.
check_reproducible() {
    local out="$1" started="$2" again
    shift 2
    again="$(mktemp -d)/mandelbrot-rebuilt-elsewhere"
    copy_source "$again/source"
    make_packages "$again/source" "$again/build" "$@"
    local other differ=0
    for other in "$again/build/package-files/"*; do
        local file="$out/package-files/$(basename "$other")"
        printf '%s  %s\n' "$(sha256sum <"$other" | cut -d' ' -f1)" "$(basename "$other")"
        if ! cmp -s "$file" "$other"; then
            differ=1
            local report="$out/diffoscope-$(basename "$file").txt"
            diffoscope --no-progress --exclude-directory-metadata=no --text "$report" \
                "$file" "$other" >/dev/null 2>&1 || true
            echo "$(basename "$file") differs when built again elsewhere; the start of diffoscope's" \
                "report (all of it in $report):" >&2
            grep -v '^│ *│ *│ *│ ' "$report" | head -n 120 >&2 || true
        fi
    done
    rm -rf "$(dirname "$again")"
    if [ "$differ" -ne 0 ]; then
        return 1
    fi
    echo "the same bytes from a second build in another folder, $((SECONDS - started)) s after the" \
        "first began"
}

# check_appstream DEB: appstreamcli finds no error and no warning in the package's files but the
# accepted ones.
check_appstream() {
    local files report
    files="$(mktemp -d)"
    dpkg-deb -x "$1" "$files"
    report="$(appstreamcli validate-tree --no-net --no-color "$files" 2>&1)" || true
    rm -rf "$files"
    echo "appstreamcli $(appstreamcli --version | grep -o '[0-9][0-9.]*' | head -n 1):"
    echo "$report"
    # A finding's line: "  W: mandelbrot:4: cid-desktopapp-is-not-rdns mandelbrot".
    local tag
    for tag in $(awk '/^ *[EW]: / { print $3 }' <<<"$report"); do
        if [[ " ${appstream_accepted[*]} " != *" $tag "* ]]; then
            echo "appstreamcli found errors or warnings in the package's metadata ($tag)" >&2
            return 1
        fi
    done
    if ! grep -q 'metainfo.xml' <<<"$report"; then
        echo "appstreamcli found no metadata in the package" >&2
        return 1
    fi
}

# check_lintian DEB...: no error and no warning from lintian, the package's own override included.
# A lintian that does not validate AppStream metadata (Debian 12's) does not know the overridden
# tag and calls its override alien: that finding, and only that one, is not the package's fault.
check_lintian() {
    local report status=0 others alien
    report="$(lintian --fail-on error,warning --info "$@" 2>&1)" || status=$?
    echo "lintian $(lintian --version | grep -o '[0-9][0-9.]*' | head -n 1):"
    grep -v 'running with root privileges' <<<"$report" || true
    alien="$(grep -cE "^[EW]: [^ ]+ alien-tag $lintian_overridden_tag " <<<"$report" || true)"
    others="$(grep -E '^[EW]: ' <<<"$report" |
        grep -cvE "^[EW]: [^ ]+ alien-tag $lintian_overridden_tag " || true)"
    if [ "$others" -ne 0 ] || { [ "$status" -ne 0 ] && [ "$alien" -eq 0 ]; }; then
        echo "lintian found errors or warnings" >&2
        return 1
    fi
    if [ "$alien" -ne 0 ]; then
        echo "lintian: no errors or warnings but the override of a tag this lintian does not know"
    else
        echo "lintian: no errors or warnings"
    fi
}

# check_packages OUT: lintian and the AppStream validator on the .deb packages in
# OUT/package-files, with this system's tools.
check_packages() {
    local out="$1" version
    version="$(project_version)"
    ensure_packages "${package_check_packages[@]}"
    check_lintian "$out/package-files/"*.deb
    check_appstream "$out/package-files/mandelbrot_${version}_amd64.deb"
}

# check_installed SUITE OUT: the amd64 package of OUT/package-files installed with apt in the
# suite's minimal system, its program run there on this system's display (window matched to the
# installed desktop entry, first rows exact, a close), then purged: no file of it left. The arm64
# and armhf packages' dependencies resolved by apt against the suite's archive for those
# architectures.
check_installed() {
    local suite="$1"
    echo "-- Debian $suite"
    with_chroot "$(install_chroot_of "$suite")" "$suite" --system-tmp -- install_and_run "$suite" "$2"
}

# install_and_run SUITE OUT: check_installed's steps, in its chroot (chroot_dir).
install_and_run() {
    local suite="$1" out="$2" dir="$chroot_dir" version status=0
    version="$(project_version)"
    as_root mkdir -p "$dir/root/packages"
    as_root cp "$out/package-files/"*.deb "$dir/root/packages/"
    local arch apt=(env DEBIAN_FRONTEND=noninteractive apt-get -q "${apt_wait[@]}")
    for arch in "${package_cross_archs[@]}"; do
        in_chroot_dir "$dir" dpkg --add-architecture "$arch"
    done
    in_chroot_dir "$dir" "${apt[@]}" update >/dev/null || return
    in_chroot_dir "$dir" "${apt[@]}" install -y --no-install-recommends \
        "${install_desktop_packages[@]}" >/dev/null || return
    in_chroot_dir "$dir" "${apt[@]}" install -y "/root/packages/mandelbrot_${version}_amd64.deb" \
        </dev/null | grep -E '^(Setting up|The following NEW)|^  ' || status=$?
    local files=()
    if [ "$status" -eq 0 ]; then
        echo "installed: $(in_chroot_dir "$dir" dpkg-query -W -f='${Package} ${Version}, with' \
            mandelbrot) $(in_chroot_dir "$dir" dpkg-query -W -f='${Package} ${Version}' \
            libsdl2-2.0-0)"
        mapfile -t files < <(in_chroot_dir "$dir" dpkg -L mandelbrot)
        MANDELBROT_INSTALLED_ROOT="$dir" run_platform_test installed MANDELBROT_INSTALLED_EXE \
            /usr/bin/mandelbrot || status=$?
        in_chroot_dir "$dir" "${apt[@]}" purge -y mandelbrot </dev/null >/dev/null || status=$?
        local file left=0
        for file in "${files[@]}"; do
            if [ -f "$dir$file" ] || [ -L "$dir$file" ]; then
                echo "left after the purge: $file" >&2
                left=1
            fi
        done
        local after
        after="$(in_chroot_dir "$dir" dpkg-query -W -f='${Status}' mandelbrot 2>/dev/null)" || true
        if { [ -n "$after" ] && [ "$after" != "unknown ok not-installed" ]; } ||
            [ "$left" -ne 0 ]; then
            echo "the purge left the package or its files behind" >&2
            status=1
        else
            echo "purged: none of its files left (of the ${#files[@]} paths it had, folders included)"
        fi
    fi
    for arch in "${package_cross_archs[@]}"; do
        if in_chroot_dir "$dir" "${apt[@]}" install --simulate \
            "/root/packages/mandelbrot_${version}_$arch.deb" </dev/null >/dev/null 2>&1; then
            echo "mandelbrot_${version}_$arch.deb: apt finds every dependency in $suite"
        else
            in_chroot_dir "$dir" "${apt[@]}" install --simulate \
                "/root/packages/mandelbrot_${version}_$arch.deb" </dev/null >&2 || true
            echo "mandelbrot_${version}_$arch.deb: apt cannot install it on $suite" >&2
            status=1
        fi
    done
    return "$status"
}

# inside_package_build: in the build generation's chroot, the .deb packages built twice.
inside_package_build() {
    local out="$root/build-package" stage_started=$SECONDS arch
    step "package: the .deb packages built on Debian $(cat /etc/debian_version)"
    for arch in "${package_cross_archs[@]}"; do
        ensure_cross_packages "$arch"
    done
    ensure_packages "${build_packages[@]}" "${package_build_packages[@]}"
    unset SOURCE_DATE_EPOCH
    rm -rf "$out/package-files"
    make_packages "$root" "$out" amd64 "${package_cross_archs[@]}"
    check_reproducible "$out" "$stage_started" amd64 "${package_cross_archs[@]}"
}

# inside_package_check: in the check generation's chroot, lintian and the AppStream validator of
# that suite on the packages.
inside_package_check() {
    step "package: lintian and AppStream on Debian $(cat /etc/debian_version)"
    check_packages "$root/build-package"
}

# build_debs_in_chroot OUT: the .deb packages built in the chroot (chroot_dir), copied into
# OUT/package-files.
build_debs_in_chroot() {
    local status=0
    run_inside package-build || status=$?
    cp "$chroot_dir/root/mandelbrot/build-package/package-files/"*.deb "$1/package-files/" \
        2>/dev/null || true
    return "$status"
}

# check_debs_in_chroot OUT: the packages of OUT/package-files checked in the chroot (chroot_dir).
check_debs_in_chroot() {
    as_root mkdir -p "$chroot_dir/root/mandelbrot/build-package"
    as_root cp -a "$1/package-files" "$chroot_dir/root/mandelbrot/build-package/"
    run_inside package-check
}

# check_manual_page DEB: the package's manual page renders without a warning.
check_manual_page() {
    local files warnings
    files="$(mktemp -d)"
    dpkg-deb -x "$1" "$files"
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l \
        "$files/usr/share/man/man1/mandelbrot.1.gz" 2>&1 >/dev/null)"
    rm -rf "$files"
    if [ -n "$warnings" ]; then
        echo "the manual page renders with warnings:" >&2
        echo "$warnings" >&2
        return 1
    fi
}

# check_dependencies OUT AMD64_DEB: each .deb of OUT/package-files depends on SDL 2, and on MPFR
# just where the arithmetic runs on it: wherever long double is not the 80-bit format (on ARM).
check_dependencies() {
    local deb depends
    for deb in "$1/package-files/"*.deb; do
        depends="$(dpkg-deb -f "$deb" Depends)"
        printf '%s: %s\n' "$(basename "$deb")" "$depends"
        if ! grep -q 'libsdl2-2.0-0' <<<"$depends"; then
            echo "$(basename "$deb") should depend on libsdl2-2.0-0" >&2
            return 1
        elif [ "$deb" = "$2" ] && grep -q libmpfr <<<"$depends"; then
            echo "the amd64 package should not depend on libmpfr6" >&2
            return 1
        elif [ "$deb" != "$2" ] && ! grep -q libmpfr6 <<<"$depends"; then
            echo "$(basename "$deb") should depend on libmpfr6" >&2
            return 1
        fi
    done
}

# The rows the amd64 package's program runs against each SDL release (scripts/lib/releases.sh), as
# apt gives it to the users of the systems that ship them: X11 and Wayland.
package_release_rows=(ReleaseOpenbox ReleaseSway)

# check_deb_on_sdl_releases DEB: the package's program run against each SDL release, on the rows
# above: its first rows exact, and a close ending it with 0.
check_deb_on_sdl_releases() {
    local files status=0
    files="$(mktemp -d)"
    dpkg-deb -x "$1" "$files"
    with_each_sdl_release run_deb_on_sdl_release "$files/usr/bin/mandelbrot" || status=1
    rm -rf "$files"
    return "$status"
}

# run_deb_on_sdl_release PROGRAM VERSION PREFIX SHIPPED: the package's program on the release's
# rows (package_release_rows), with the release's libSDL2 found first: the rows' drawing and close
# (the rows' other tests are the sdl-releases stage's, with the program built against the release);
# each row's result, and where one failed, everything the rows printed (what they saw, the
# program's output, the display's logs).
run_deb_on_sdl_release() {
    local filter log seen status=0
    filter="$(printf '*.DrawsTheBeginningAndEndsOnAClose/%s:' "${package_release_rows[@]}")"
    log="$root/build-test/installed-sdl-$2.log"
    seen="$(seen_folder "installed-sdl-$2")"
    echo "on SDL $2 ($4): $(LD_LIBRARY_PATH="$3/lib" ldd "$1" | awk '/libSDL2/ { print $3 }')"
    LD_LIBRARY_PATH="$3/lib" MANDELBROT_PLATFORM_STAGE=sdl-releases MANDELBROT_SEEN_DIR="$seen" \
        MANDELBROT_SDL_RELEASE="$2" MANDELBROT_SDL_RELEASE_EXE="$1" \
        "$root/build-test/tests/platform_test" \
        --gtest_filter="${filter%:}" >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        cat "$log"
    else
        grep -E '^(\[ +(OK|FAILED|SKIPPED) +\] |the compositor)' "$log"
    fi
    return "$status"
}

# check_windows_zip ZIP: the zip unpacked into an empty folder, its files listed, its program's
# resources checked and its failed start run under Wine.
check_windows_zip() {
    local unpacked exe status=0
    unpacked="$(mktemp -d)"
    unzip -q "$1" -d "$unpacked"
    (cd "$unpacked" && find . -type f | sort)
    exe="$(find "$unpacked" -name mandelbrot.exe)"
    check_windows_resources "$exe"
    use_wine_prefix package
    MANDELBROT_WINDOWS_EXE="$exe" "$root/build-test/tests/platform_test" \
        --gtest_filter='*FailedInit*/Windows' || status=$?
    wineserver -k 2>/dev/null || true
    rm -rf "$unpacked"
    return "$status"
}

# package_chroot NAME: the package stage's chroot of generation NAME's suite, apart from the
# generation's own, so that neither stage waits for the other to end.
package_chroot() {
    echo "$cache_root/mandelbrot-testing/package-${generation_suite[$1]}"
}

# with_package_chroot NAME [with_chroot's options] -- COMMAND...: COMMAND with the package stage's
# chroot of generation NAME's suite ready (with_chroot).
with_package_chroot() {
    local name="$1"
    shift
    with_chroot "$(package_chroot "$name")" "${generation_suite[$name]}" "$@"
}

# run_package: the packages built, checked, installed and removed; the .deb builds and the second
# check in chroots of the build and check generations' suites.
run_package() {
    local out="$root/build-package" version stage_started=$SECONDS
    version="$(project_version)"
    step "package: .deb for amd64 ${package_cross_archs[*]} (built on Debian" \
        "${generation_suite[$package_build_generation]}) and the Windows zip; reproducible," \
        "checked, installed and removed"
    ensure_windows_cache
    # Every time stamp comes from the last commit, as it does wherever SOURCE_DATE_EPOCH is unset.
    unset SOURCE_DATE_EPOCH
    rm -rf "$out/package-files"
    mkdir -p "$out/package-files"
    local status=0

    echo "-- the .deb packages, built and built again on Debian" \
        "${generation_suite[$package_build_generation]}"
    with_package_chroot "$package_build_generation" --source -- build_debs_in_chroot "$out" ||
        return

    echo "-- the Windows zip, built here and built again elsewhere"
    make_packages "$root" "$out" windows
    check_reproducible "$out" "$stage_started" windows
    local amd64_deb="$out/package-files/mandelbrot_${version}_amd64.deb"
    local zip="$out/package-files/mandelbrot-${version}-windows-x86_64.zip"
    ls -l "$out/package-files/"

    echo "-- lintian and AppStream here"
    check_packages "$out"
    echo "-- lintian and AppStream on Debian ${generation_suite[$package_check_generation]}"
    with_package_chroot "$package_check_generation" --source -- check_debs_in_chroot "$out" ||
        return

    echo "-- desktop entry and manual page"
    desktop-file-validate "$root/data/mandelbrot.desktop"
    check_manual_page "$amd64_deb"
    echo "-- dependencies worked out by dpkg-shlibdeps"
    check_dependencies "$out" "$amd64_deb"

    echo "-- the amd64 package installed in a minimal system of each generation, run and purged"
    configure_and_build g++ "$root/build-test" -DCMAKE_BUILD_TYPE=Release
    local suite
    for suite in "${install_suites[@]}"; do
        check_installed "$suite" "$out" || status=1
    done
    [ "$status" -eq 0 ] || return "$status"
    echo "-- the amd64 package's program against the SDL releases of Ubuntu and Linux Mint"
    check_deb_on_sdl_releases "$amd64_deb"

    echo "-- the Windows zip, unpacked into an empty folder"
    check_windows_zip "$zip"
    echo "package stage: $((SECONDS - stage_started)) s"
}
