# The distribution generations the program is checked on beside this system: each a Debian suite
# in a chroot (scripts/lib/chroot.sh), with the SDL 2 and the desktops of that suite; its stage in
# scripts/test is run_generation NAME, which installs the packages of its rows' window managers.

# Each generation one record: its name (its stage of scripts/test, and the stage of its rows in
# tests/platform_test.cpp), named after the Debian release it pins, which stays true when Debian
# releases again (testing follows Debian's testing); its Debian suite, the SDL it brings (blanks as
# _), and, where it has them, packages of its own (own=, comma-separated), the packages of the
# harness's table that its suite names otherwise (renames=OLD=NEW, comma-separated), and the name
# the stage had before (was=, Debian's moving alias for the suite when the record was written),
# still taken as an alias, with a note, until Debian 14's release makes it name another suite; and
# format=yes where its stage checks the sources' format with the suite's clang-format too, as a
# contributor on that system meets it; the systems that have its SDL (systems=, blanks as _), as
# README's table of systems names them; and where its GNOME cannot run the sanitize stage's full
# pass (mutter on X11) or be the Wayland desktop both full passes are started from (mutter nested in
# Xvfb), the X11 window manager that draws the sanitize stage's and the desktop they are started
# from (pass=WINDOW-MANAGER,DESKTOP), for a contributor on that system.
generation_records=(
    # Debian 11 (the generation of Ubuntu 22.04 LTS's 2.0.20, Linux Mint 21 and Raspberry Pi OS
    # Legacy), the oldest SDL the program supports. D-Bus's daemon and its tools are one package.
    "debian11 suite=bullseye sdl=2.0.14 renames=dbus-daemon=dbus,dbus-bin=dbus was=oldoldstable
        systems=Debian_11_and_Raspberry_Pi_OS_Legacy"
    # Debian 13 (SDL 2.32, as Raspberry Pi OS; Ubuntu 24.04 LTS ships 2.30.0). Where SDL draws
    # title bars through libdecor (2.0.16 and later), a desktop's libdecor plugin draws them.
    "debian13 suite=trixie sdl=2.32 own=libdecor-0-plugin-1-gtk was=stable format=yes
        systems=Debian_13_and_Raspberry_Pi_OS"
    # Debian testing: SDL 2's interface over SDL 3 (as Fedora, Arch).
    # Its mutter 50 has neither an X11 mode nor a nested one: its sanitize stage's pass is drawn
    # under openbox (KWin keeps one desktop, so the repaint trials' desktop switch cannot be made),
    # and both passes are started from KWin nested in Xvfb.
    "testing suite=forky sdl=sdl2-compat_over_SDL_3 own=libdecor-0-plugin-1-gtk format=yes
        systems=Debian_testing,_Fedora_42_and_later_and_Arch pass=openbox,kwin-nested"
)
generations=()
declare -A generation_suite=() generation_sdl=() generation_own_packages=()
declare -A generation_package_renames=() generation_aliases=() generation_formats=()
declare -A generation_systems=() generation_pass=()
for record in "${generation_records[@]}"; do
    read -r -d "" name fields <<<"$record" || true
    generations+=("$name")
    for field in $fields; do
        value="${field#*=}"
        case "$field" in
        suite=*) generation_suite[$name]="$value" ;;
        sdl=*) generation_sdl[$name]="${value//_/ }" ;;
        own=*) generation_own_packages[$name]="${value//,/ }" ;;
        renames=*) generation_package_renames[$name]="${value//,/ }" ;;
        was=*) generation_aliases[$value]="$name" ;;
        format=*) generation_formats[$name]="$value" ;;
        systems=*) generation_systems[$name]="${value//_/ }" ;;
        pass=*) generation_pass[$name]="${value//,/ }" ;;
        esac
    done
done
unset record name fields field value
# This system, whose SDL every check but the generations' runs with; and today's systems whose SDL
# no check here can reach (their archives are not Debian's), each with what is known of it.
this_system="Debian 12"
this_system_sdl="2.26"
unchecked_systems=(
    "Ubuntu_26.04_LTS which_SDL_2_it_ships_is_not_known_here;_this_machine_reaches_Debian's_archive_only"
)
# Besides the build's and the display's packages: git for the build's time stamps, MPFR, whose
# arithmetic the tests check beside the native one, and gdb, whose stacks a test that waited in vain
# shows.
generation_packages=(libgtest-dev libmpfr-dev xauth git gdb)
# The renames in force: those of the generation whose chroot this is.
package_renames=""

# renamed_packages: the package names on standard input, one a line, under the names of the
# renames in force.
renamed_packages() {
    local name rename
    while IFS= read -r name; do
        for rename in $package_renames; do
            [ "$name" = "${rename%%=*}" ] && name="${rename#*=}"
        done
        echo "$name"
    done
}

# this_generation: the generation whose suite this system is (a contributor's Debian 13, say), or
# nothing; its desktops are that generation's, and so are the rows of the desktops check here.
this_generation() {
    local codename name
    # The docs describe this project's own system, Debian 12, wherever they are made.
    [ "${describing_this_system:-0}" -eq 0 ] || return 0
    codename="$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")"
    for name in "${generations[@]}"; do
        if [ -n "$codename" ] && [ "${generation_suite[$name]}" = "$codename" ]; then
            echo "$name"
        fi
    done
}

# full_pass_desktops: the X11 window manager the sanitize stage's full pass is drawn under (the gcc
# stage's is drawn under openbox), and the Wayland desktop both are started from, on this system.
full_pass_desktops() {
    local name
    name="$(this_generation)"
    if [ -n "$name" ] && [ -n "${generation_pass[$name]:-}" ]; then
        echo "${generation_pass[$name]}"
    else
        echo mutter mutter-nested
    fi
}

# desktops_stage: the stage whose rows the desktops check runs: this system's generation's, where
# it is one, else the desktops stage's (Debian 12's desktops).
desktops_stage() {
    local name
    name="$(this_generation)"
    echo "${name:-desktops}"
}

# unaliased NAME: the generation an old name stands for (with a note on standard error), or NAME.
unaliased() {
    local name="${generation_aliases[$1]:-}"
    if [ -n "$name" ]; then
        echo "$1 is the old name of $name, an alias that goes with Debian 14's release" >&2
        echo "$name"
    else
        echo "$1"
    fi
}

# is_generation NAME: whether NAME is a generation (and so a stage of scripts/test).
is_generation() {
    [[ " ${generations[*]} " == *" $1 "* ]]
}

# chroot_of NAME: the generation's chroot.
chroot_of() {
    echo "$cache_root/mandelbrot-testing/${generation_suite[$1]}"
}

# with_generation_chroot NAME [with_chroot's options] -- COMMAND...: COMMAND with the generation's
# chroot ready (with_chroot).
with_generation_chroot() {
    local name="$1"
    shift
    with_chroot "$(chroot_of "$name")" "${generation_suite[$name]}" "$@"
}

# run_generation NAME: the stage of a distribution generation (scripts/lib/generations.sh): this
# script again, inside the generation's chroot, runs inside_generation NAME there.
run_generation() {
    local name="$1" stage_started=$SECONDS status=0
    step "$name: the program on Debian ${generation_suite[$name]} (SDL ${generation_sdl[$name]})," \
        "in a chroot"
    with_generation_chroot "$name" --source -- run_inside "$name" || status=$?
    echo "$name stage: $((SECONDS - stage_started)) s"
    return "$status"
}

# run_inside STEP: this script in the chroot (chroot_dir), running STEP there.
run_inside() {
    in_chroot_dir "$chroot_dir" MANDELBROT_IN_CHROOT="$1" bash /root/mandelbrot/scripts/test
}

# inside_generation NAME: in the generation's chroot, what the build and the rows need installed,
# the build, the program's and SDL's tests with this generation's SDL, and the rows.
inside_generation() {
    local name="$1" own managers managers_packages
    step "$name: inside the chroot, Debian $(cat /etc/debian_version)"
    package_renames="${generation_package_renames[$name]:-}"
    read -r -d '' -a own <<<"${generation_own_packages[$name]:-}" || true
    ensure_packages "${build_packages[@]}" "${display_packages[@]}" "${generation_packages[@]}" \
        "${own[@]}"
    if [ "${generation_formats[$name]:-}" = yes ]; then
        ensure_packages clang-format
        check_source_format
    fi
    mapfile -t managers < <(stage_window_managers "$name")
    mapfile -t managers_packages < <(window_manager_packages "${managers[@]}")
    ensure_packages "${managers_packages[@]}"
    echo "SDL 2 here: $(dpkg-query -W -f='${Package} ${Version}' libsdl2-2.0-0), over" \
        "$(dpkg-query -W -f='${Package} ${Version}' libsdl3-0 2>/dev/null || echo nothing)"
    # The program's own failure lines, its close during the pass and SDL's read-back, with this
    # generation's SDL; then its desktops.
    (cd "$root/build-test" && ctest --output-on-failure -R '^(sdl|program|harness)$')
    run_platform_test "$name" MANDELBROT_GENERATION_EXE "$root/build-test/mandelbrot"
}
