# The testing stage's system: Debian testing in a chroot, made with Debian's debootstrap and kept in
# the cache as the s390x sysroot is. There SDL 2 is sdl2-compat over SDL 3 and the desktops are
# today's, as on the distributions users install now.

testing_suite=forky
testing_chroot="${XDG_CACHE_HOME:-$HOME/.cache}/mandelbrot-testing/$testing_suite"
# The window managers and compositors of the testing rows (tests/platform_test.cpp), whose packages
# the stage installs in the chroot.
testing_window_managers=(openbox i3 muffin xfwm4 marco kwin_x11 mutter-headless kwin6-nested
    weston-nested sway sway-scale2 labwc labwc-xwayland)
# Besides the build's and the display's packages: a desktop's libdecor plugin (the title bar of a
# window on a compositor that draws none), git for the build's time stamps, and MPFR, whose
# arithmetic the tests check beside the native one.
testing_packages=(libgtest-dev libmpfr-dev xauth git libdecor-0-plugin-1-gtk)
# The folders a chroot needs mounted from the system, in mounting order.
testing_mounts=(proc sys dev dev/pts dev/shm run)

# testing_mirror: this system's own Debian mirror, which serves testing too.
testing_mirror() {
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

# testing_mounted: whether anything is mounted in the chroot.
testing_mounted() {
    grep -q " $testing_chroot/" /proc/mounts
}

# ensure_testing_chroot: the chroot, made once. Debian 12's debootstrap has no script named after
# testing (the one for sid serves), and a Release file past its Valid-Until date is still used.
ensure_testing_chroot() {
    [ -f "$testing_chroot/.made" ] && return 0
    ensure_packages debootstrap
    if testing_mounted; then
        echo "$testing_chroot is half made and has file systems mounted; unmount them first" >&2
        return 1
    fi
    local started=$SECONDS mirror
    mirror="$(testing_mirror)"
    as_root rm -rf "$testing_chroot"
    mkdir -p "$(dirname "$testing_chroot")"
    as_root debootstrap --variant=minbase "$testing_suite" "$testing_chroot" "$mirror" \
        /usr/share/debootstrap/scripts/sid >"$testing_chroot.log" 2>&1 || {
        tail -n 20 "$testing_chroot.log" >&2
        return 1
    }
    echo 'Acquire::Check-Valid-Until "false";' |
        as_root tee "$testing_chroot/etc/apt/apt.conf.d/99no-valid-until" >/dev/null
    as_root touch "$testing_chroot/.made"
    echo "Debian $testing_suite made in $((SECONDS - started)) s from $mirror ($testing_chroot)"
}

mount_testing_chroot() {
    local dir
    for dir in "${testing_mounts[@]}"; do
        mountpoint -q "$testing_chroot/$dir" && continue
        case "$dir" in
        proc) as_root mount -t proc proc "$testing_chroot/proc" ;;
        sys) as_root mount -t sysfs sysfs "$testing_chroot/sys" ;;
        dev) as_root mount --bind /dev "$testing_chroot/dev" ;;
        dev/pts) as_root mount -t devpts devpts "$testing_chroot/dev/pts" ;;
        *) as_root mount -t tmpfs tmpfs "$testing_chroot/$dir" ;;
        esac
    done
}

# unmount_testing_chroot: in reverse order; lazily, so that a process the tests left behind in the
# chroot does not keep it mounted.
unmount_testing_chroot() {
    local i
    for ((i = ${#testing_mounts[@]} - 1; i >= 0; i--)); do
        if mountpoint -q "$testing_chroot/${testing_mounts[i]}"; then
            as_root umount --lazy "$testing_chroot/${testing_mounts[i]}"
        fi
    done
}

# in_testing_chroot COMMAND...: the command as root in the chroot, with a clean environment.
in_testing_chroot() {
    as_root chroot "$testing_chroot" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin CI="${CI:-}" "$@"
}
