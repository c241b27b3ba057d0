# The packages and their checks, for the package stage of scripts/test: the .deb for amd64, arm64
# and armhf, built on the oldest generation the program supports, as portable binaries are built on
# the oldest system they run on (what links against its C library and SDL runs on every later
# one); the Windows zip, built here; each built twice, elsewhere the second time, to show that they
# are reproducible; checked with the lintian and the AppStream validator of two Debian releases;
# and installed with apt in a minimal system of every generation.

# The architectures of the .deb packages besides amd64 (Raspberry Pi OS's 32-bit users among them).
package_cross_archs=(arm64 armhf)
# The generation whose chroot builds the .deb packages, and the one whose chroot checks them a
# second time beside this system (Debian 13's lintian, and AppStream 1.0, which fails on any
# warning).
package_build_generation=oldoldstable
package_check_generation=stable
# What the build generation's chroot needs besides the build's packages and the cross compilers
# (CPack finds the shared libraries a program needs with file).
package_build_packages=(dpkg-dev file git diffoscope-minimal)
# What checking the packages needs.
package_check_packages=(lintian desktop-file-utils appstream man-db)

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
