# Shared by the scripts: the project root and installing Debian packages that are missing.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
# Where the scripts keep what outlives a run: chroots, sysroots, SDL builds.
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}"
# The variables that point a client at a display, a desktop session or a session bus: what runs
# on a private display starts without the caller's (from the desktop the scripts are run from).
# The harness's own list (CallersSessionVariables in harness/process/CProcess.cpp) is the same, as
# tests/harness_test.cpp checks.
callers_session_variables=(DISPLAY XAUTHORITY WAYLAND_DISPLAY WAYLAND_SOCKET SDL_VIDEODRIVER
    SDL_VIDEO_DRIVER XDG_SESSION_TYPE XDG_SESSION_DESKTOP XDG_CURRENT_DESKTOP XDG_SESSION_ID
    XDG_SESSION_CLASS XDG_SEAT XDG_VTNR DESKTOP_SESSION XDG_RUNTIME_DIR SESSION_MANAGER
    DBUS_SESSION_BUS_ADDRESS GDK_BACKEND QT_QPA_PLATFORM CLUTTER_BACKEND SWAYSOCK I3SOCK
    HYPRLAND_INSTANCE_SIGNATURE NIRI_SOCKET WAYFIRE_SOCKET LABWC_PID GNOME_SETUP_DISPLAY
    KDE_FULL_SESSION KDE_SESSION_VERSION)

# without_callers_session COMMAND...: the command without the caller's display and session.
without_callers_session() {
    local unset=() name
    for name in "${callers_session_variables[@]}"; do
        unset+=(-u "$name")
    done
    env "${unset[@]}" "$@"
}

# Another apt (a desktop's automatic updates, often for minutes after boot) may hold its lock:
# every apt-get here waits up to 10 minutes for it rather than failing at once.
apt_wait=(-o DPkg::Lock::Timeout=600)

# ensure_packages PKG...: installs the packages that are not installed yet, with apt-get on
# Debian or Ubuntu (through sudo when not root); elsewhere says what to install by hand.
ensure_packages() {
    if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
        case "$(uname -s)" in
        Darwin)
            echo "On macOS, install with Homebrew what the build needs: brew install cmake sdl2 mpfr" >&2
            ;;
        MINGW* | MSYS* | CYGWIN*)
            echo "On Windows, get SDL2 and MPFR through vcpkg (vcpkg install sdl2 mpfr) or MSYS2; see the README" >&2
            ;;
        *)
            echo "Not a Debian or Ubuntu system: install by hand the equivalents of: $*" >&2
            ;;
        esac
        return 0
    fi
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! package_installed "$pkg"; then
            missing+=("$pkg")
        fi
    done
    [ "${#missing[@]}" -eq 0 ] && return 0

    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
        echo "Missing packages and no sudo: as root, run: apt-get install ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    with_apt_lock install_missing "${missing[@]}"
}

# refresh_package_lists: this system's package lists fetched anew, once a run (so that they hold
# every architecture dpkg has been given since).
package_lists_fresh=0
refresh_package_lists() {
    [ "$package_lists_fresh" -eq 0 ] || return 0
    with_apt_lock as_root apt-get "${apt_wait[@]}" update -q </dev/null >/dev/null || return
    package_lists_fresh=1
}

# unavailable_packages PKG...: those of the packages that are not installed and that this system's
# archive does not have either (no install candidate), one a line; none where nothing is missing
# or the system has no apt.
unavailable_packages() {
    command -v apt-cache >/dev/null 2>&1 || return 0
    local wanted=() pkg had
    for pkg in "$@"; do
        package_installed "$pkg" || wanted+=("$pkg")
    done
    [ "${#wanted[@]}" -gt 0 ] || return 0
    refresh_package_lists || return
    # "NAME:" (or "NAME:ARCH:") heads a package's lines; an unknown name has none.
    had="$(apt-cache policy "${wanted[@]}" 2>/dev/null | awk '
        /^[^ ].*:$/ { name = substr($0, 1, length($0) - 1) }
        /^  Candidate: / && $2 != "(none)" { print name }')"
    for pkg in "${wanted[@]}"; do
        grep -qxF -- "$pkg" <<<"$had" || echo "$pkg"
    done
}

# install_missing PKG...: those of the packages that are still missing (another stage may have
# installed them meanwhile), installed with apt-get.
install_missing() {
    local missing=() pkg
    for pkg in "$@"; do
        package_installed "$pkg" || missing+=("$pkg")
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        echo "Installed meanwhile by another stage: $*"
        return 0
    fi
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get "${apt_wait[@]}" update -q </dev/null || return
    as_root apt-get "${apt_wait[@]}" install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

# with_apt_lock COMMAND...: the command, run while holding the scripts' own apt lock, which every
# change to this system's packages, package lists, sources and architectures takes: the stages run
# beside each other, and apt's lock timeout covers dpkg's lock only (an `apt-get update` that finds
# the package lists locked fails at once). A chroot, whose apt is its own, has its own lock. It is opened read-only, as any user may open a file another user made, and
# the command runs without its descriptor: a daemon that a package starts keeps no lock. It is kept
# where a system keeps its locks, /run/lock, open to every user as /tmp is (and a chroot's /run is
# its own too), made where root runs on a /run without it (a fresh tmpfs); /tmp where neither.
apt_lock=/tmp/mandelbrot-apt.lock
[ -d /run/lock ] || [ "$(id -u)" -ne 0 ] || mkdir -p -m 1777 /run/lock 2>/dev/null || true
[ ! -d /run/lock ] || [ ! -w /run/lock ] || apt_lock=/run/lock/mandelbrot-apt.lock
with_apt_lock() {
    with_lock "$apt_lock" "waiting for another stage's apt-get to end" "$@"
}

# with_lock FILE WAITING COMMAND...: the command, run while holding the lock on FILE (hold_lock),
# without its descriptor: a daemon it starts (a Wine server, a package's service) keeps no lock.
with_lock() {
    local file="$1" waiting="$2" fd status=0
    shift 2
    hold_lock "$file" "$waiting"
    fd="$held_lock"
    "$@" {fd}<&- || status=$?
    exec {fd}<&-
    return "$status"
}

# hold_lock FILE WAITING: the lock on FILE taken and held from now on, its descriptor in held_lock;
# where another stage holds it, WAITING (unless empty) is said and the lock waited for. The file
# is made where missing, open to every user, and opened read-only, as any user may open a file
# another made.
hold_lock() {
    [ -e "$1" ] || (umask 0 && : >>"$1") 2>/dev/null || true
    exec {held_lock}<"$1"
    if ! flock --nonblock "$held_lock"; then
        [ -z "$2" ] || echo "$2"
        flock "$held_lock"
    fi
}

# package_installed PKG: whether PKG is installed for the architecture asked for: the one named
# after a colon (libsdl2-dev:arm64), else this machine's own (or "all"). A copy for another
# architecture does not count: libmpfr-dev:arm64 is no libmpfr-dev for the native compiler.
package_installed() {
    local name="$1" wanted
    if [[ "$name" == *:* ]]; then
        wanted="${name#*:}"
        name="${name%%:*}"
    else
        wanted="$(dpkg --print-architecture)"
    fi
    dpkg-query -W -f='${Status} ${Architecture}\n' "$name" 2>/dev/null |
        grep -Eq "^install ok installed ($wanted|all)\$"
}

# ensure_cross_gtest TOOLCHAIN PREFIX [cmake args...]: GoogleTest from Debian's own sources
# (package googletest), built with a cross toolchain and installed into PREFIX, once.
ensure_cross_gtest() {
    local toolchain="$1" prefix="$2"
    shift 2
    [ -f "$prefix/lib/libgtest.a" ] && return 0
    local work="$prefix-build"
    cmake -S /usr/src/googletest -B "$work" -DCMAKE_TOOLCHAIN_FILE="$toolchain" "$@" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
    cmake --build "$work" --parallel "$jobs" >/dev/null
    cmake --install "$work" >/dev/null
    rm -rf "$work"
}

# copy_source DEST: the source as it is now (the last commit, changes not committed yet, new files
# not ignored) in another folder, with its history, as a second clone would have it.
copy_source() {
    local dest="$1"
    git clone --quiet --no-hardlinks "$root" "$dest"
    # (Applied only where there is a change: git before 2.35, Debian 11's, refuses an empty one.)
    local change
    change="$(git -C "$root" diff HEAD --binary)"
    [ -z "$change" ] || git -C "$dest" apply --binary <<<"$change"
    (cd "$root" && git ls-files -z --others --exclude-standard | tar --null -T - -cf -) |
        tar -xf - -C "$dest"
}

# as_root COMMAND...: runs the command as root, through sudo when not root already.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# What the program needs to build, and what its headless runner needs to draw without a desktop.
# Where long double is not the 80-bit extended format (anything but x86), the arithmetic runs on
# MPFR.
build_packages=(cmake g++ make libsdl2-dev)
case "$(uname -m)" in
x86_64 | i?86) ;;
*) build_packages+=(libmpfr-dev) ;;
esac
display_packages=(xvfb openbox libx11-dev libxau-dev libxtst-dev libpng-dev libwayland-dev libgl1 libglx-mesa0 libgl1-mesa-dri)

# debian_sources_kind: the form of this system's Debian sources: "sources" (deb822, in
# /etc/apt/sources.list.d/debian.sources) or "list" (/etc/apt/sources.list).
debian_sources_kind() {
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then echo sources; else echo list; fi
}

# debian_sources [--all]: this system's Debian package sources in that form (deb822 entries, each
# ended by a blank line, or "deb" lines), without the security suite unless --all.
debian_sources() {
    local keep='!/security/'
    [ "${1:-}" != --all ] || keep=1
    if [ "$(debian_sources_kind)" = sources ]; then
        awk "BEGIN { RS = \"\"; ORS = \"\\n\\n\" } /Types: deb/ && $keep { print }" \
            /etc/apt/sources.list.d/debian.sources
    elif [ -f /etc/apt/sources.list ]; then
        awk "/^deb / && $keep" /etc/apt/sources.list
    fi
}
