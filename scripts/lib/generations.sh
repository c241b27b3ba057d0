# The distribution generations the program is checked on beside this system: each a Debian suite
# in a chroot, made with Debian's debootstrap and kept in the cache as the s390x sysroot is, with
# the SDL 2 and the desktops of that suite. A generation is its suite, the debootstrap script that
# makes it, and its rows (tests/platform_test.cpp, the rows of the stage of the generation's name,
# whose window managers' packages the stage installs); its stage in scripts/test is
# run_generation NAME.

generations=(oldoldstable stable testing)
# oldoldstable: Debian 11, SDL 2.0.14 (the generation of Ubuntu 22.04 LTS's 2.0.20, Linux Mint 21 and
# Raspberry Pi OS Legacy), the oldest SDL the program supports.
# stable: Debian 13, the real SDL 2.32 (as Ubuntu 24.04 LTS, Linux Mint 22, Raspberry Pi OS).
# testing: sdl2-compat over SDL 3 (as Fedora, Arch). Debian 12's debootstrap has no script named
# after testing (the one for sid serves).
declare -A generation_suite=([oldoldstable]=bullseye [stable]=trixie [testing]=forky)
declare -A generation_script=([oldoldstable]=bullseye [stable]=trixie [testing]=sid)
# Besides the build's and the display's packages: git for the build's time stamps, and MPFR, whose
# arithmetic the tests check beside the native one.
generation_packages=(libgtest-dev libmpfr-dev xauth git)
# And a generation's own: a desktop's libdecor plugin (the title bar of a window on a compositor
# that draws none), where SDL draws title bars through libdecor (SDL 2.0.16 and later).
declare -A generation_own_packages=(
    [oldoldstable]=""
    [stable]="libdecor-0-plugin-1-gtk"
    [testing]="libdecor-0-plugin-1-gtk"
)
# The packages of the harness's table that a generation's suite names otherwise, as OLD=NEW: Debian
# 11 has D-Bus's daemon and its tools in one package, dbus.
declare -A generation_package_renames=(
    [oldoldstable]="dbus-daemon=dbus dbus-bin=dbus"
)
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

# The folders a chroot needs mounted from the system, in mounting order.
chroot_mounts=(proc sys dev dev/pts dev/shm run)

# is_generation NAME: whether NAME is a generation (and so a stage of scripts/test).
is_generation() {
    [[ " ${generations[*]} " == *" $1 "* ]]
}

# chroot_of NAME: the generation's chroot.
chroot_of() {
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/mandelbrot-testing/${generation_suite[$1]}"
}

# system_mirror: this system's own Debian mirror, which serves the other suites too.
system_mirror() {
    local uri=""
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        uri="$(awk 'BEGIN { RS = "" } /Types: deb/ && !/security/' \
            /etc/apt/sources.list.d/debian.sources | sed -n 's/^URIs: *\([^ ]*\).*/\1/p' | head -n 1)"
    elif [ -f /etc/apt/sources.list ]; then
        uri="$(grep -E '^deb ' /etc/apt/sources.list | grep -v security | awk '{ print $2 }' |
            head -n 1)"
    fi
    echo "${uri:-http://deb.debian.org/debian}"
}

# chroot_mounted DIR: whether anything is mounted in the chroot.
chroot_mounted() {
    grep -q " $1/" /proc/mounts
}

# hold_chroot NAME: waits until no other stage uses the generation's chroot (its own stage, the
# package stage, the bench, in lanes beside each other or from another clone), then holds it until
# release_chroot NAME or the end of the shell.
hold_chroot() {
    hold_chroot_dir "$(chroot_of "$1")" "the $1 chroot"
}

# release_chroot NAME
release_chroot() {
    release_chroot_dir "$(chroot_of "$1")"
}

# hold_chroot_dir DIR WHAT: the same for the chroot in DIR, named WHAT while it waits.
declare -A chroot_lock_fds=()
hold_chroot_dir() {
    local dir="$1" what="$2" fd
    mkdir -p "$(dirname "$dir")"
    exec {fd}>"$dir.lock"
    if ! flock --nonblock "$fd"; then
        echo "waiting for $what, which another stage is using"
        flock "$fd"
    fi
    chroot_lock_fds[$dir]=$fd
}

# release_chroot_dir DIR
release_chroot_dir() {
    [ -z "${chroot_lock_fds[$1]:-}" ] || flock --unlock "${chroot_lock_fds[$1]}"
}

# unmount_chroot_dir_if_held DIR: the chroot in DIR unmounted, unless another stage holds it now.
unmount_chroot_dir_if_held() {
    local fd="${chroot_lock_fds[$1]:-}"
    if [ -n "$fd" ] && flock --nonblock "$fd"; then
        unmount_chroot_dir "$1"
    fi
}

# ensure_chroot NAME: the generation's chroot, made once.
ensure_chroot() {
    make_chroot "$(chroot_of "$1")" "${generation_suite[$1]}" "${generation_script[$1]}"
}

# make_chroot DIR SUITE SCRIPT: a minimal Debian SUITE in DIR, made once with debootstrap's SCRIPT.
# A Release file past its Valid-Until date is still used.
make_chroot() {
    local dir="$1" suite="$2" script="$3"
    [ -f "$dir/.made" ] && return 0
    ensure_packages debootstrap
    if chroot_mounted "$dir"; then
        echo "$dir is half made and has file systems mounted; unmount them first" >&2
        return 1
    fi
    local started=$SECONDS mirror
    mirror="$(system_mirror)"
    as_root rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    as_root debootstrap --variant=minbase "$suite" "$dir" "$mirror" \
        "/usr/share/debootstrap/scripts/$script" >"$dir.log" 2>&1 || {
        tail -n 20 "$dir.log" >&2
        return 1
    }
    echo 'Acquire::Check-Valid-Until "false";' |
        as_root tee "$dir/etc/apt/apt.conf.d/99no-valid-until" >/dev/null
    as_root touch "$dir/.made"
    echo "Debian $suite made in $((SECONDS - started)) s from $mirror ($dir)"
}

# mount_chroot NAME
mount_chroot() {
    mount_chroot_dir "$(chroot_of "$1")"
}

# mount_chroot_dir DIR: the system's file systems a chroot needs, mounted in DIR.
mount_chroot_dir() {
    local dir="$1" mount
    for mount in "${chroot_mounts[@]}"; do
        mountpoint -q "$dir/$mount" && continue
        case "$mount" in
        proc) as_root mount -t proc proc "$dir/proc" ;;
        sys) as_root mount -t sysfs sysfs "$dir/sys" ;;
        dev) as_root mount --bind /dev "$dir/dev" ;;
        dev/pts) as_root mount -t devpts devpts "$dir/dev/pts" ;;
        *) as_root mount -t tmpfs tmpfs "$dir/$mount" ;;
        esac
    done
}

# bind_system_tmp DIR: this system's /tmp seen in the chroot in DIR, where the displays keep their
# sockets and authority files, so that a program there can use a display of this system.
bind_system_tmp() {
    mountpoint -q "$1/tmp" || as_root mount --bind /tmp "$1/tmp"
}

# unmount_chroot NAME
unmount_chroot() {
    unmount_chroot_dir "$(chroot_of "$1")"
}

# unmount_chroot_dir DIR: in reverse order, /tmp first where this system's is bound there; lazily,
# so that a process the tests left behind in the chroot does not keep it mounted.
unmount_chroot_dir() {
    local dir="$1" i
    if mountpoint -q "$dir/tmp"; then
        as_root umount --lazy "$dir/tmp"
    fi
    for ((i = ${#chroot_mounts[@]} - 1; i >= 0; i--)); do
        if mountpoint -q "$dir/${chroot_mounts[i]}"; then
            as_root umount --lazy "$dir/${chroot_mounts[i]}"
        fi
    done
}

# copy_source_into_chroot NAME: the source as it is now (copy_source) in the generation's chroot,
# as /root/mandelbrot.
copy_source_into_chroot() {
    local dir copy
    dir="$(chroot_of "$1")"
    copy="$(mktemp -d)"
    copy_source "$copy/mandelbrot"
    as_root rm -rf "$dir/root/mandelbrot"
    as_root cp -a "$copy/mandelbrot" "$dir/root/mandelbrot"
    rm -rf "$copy"
}

# in_chroot NAME COMMAND...: the command as root in the generation's chroot, with a clean
# environment.
in_chroot() {
    local dir
    dir="$(chroot_of "$1")"
    shift
    in_chroot_dir "$dir" "$@"
}

# in_chroot_dir DIR COMMAND...: the same in the chroot in DIR.
in_chroot_dir() {
    local dir="$1"
    shift
    as_root chroot "$dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin CI="${CI:-}" "$@"
}
