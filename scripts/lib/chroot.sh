# Minimal Debian systems in chroots, made with debootstrap and kept in the cache, and the one way
# to work in one: with_chroot.

# The folders a chroot needs mounted from the system, in mounting order.
chroot_mounts=(proc sys dev dev/pts dev/shm run)

# debootstrap_script SUITE: the debootstrap script that makes SUITE (Debian 12's debootstrap has
# none named after testing, forky: sid's serves).
debootstrap_script() {
    case "$1" in
    forky) echo sid ;;
    *) echo "$1" ;;
    esac
}

# system_mirror: this system's own Debian mirror, which serves the other suites too.
system_mirror() {
    local uri
    uri="$(debian_sources | sed -n 's/^URIs: *\([^ ]*\).*/\1/p; s/^deb \(\[[^]]*\] \)\?\([^ ]*\).*/\2/p' |
        head -n 1)"
    echo "${uri:-http://deb.debian.org/debian}"
}

# with_chroot DIR SUITE [--system-tmp] [--source] -- COMMAND...: COMMAND run here with the chroot
# in DIR ready, its path in chroot_dir (COMMAND enters it with in_chroot_dir "$chroot_dir" ...).
# Waits until no other stage holds the chroot (the generations' stages, the package stage and the
# bench, in lanes beside each other or from another clone) and holds it; makes it once, a minimal
# Debian SUITE; mounts the system's file systems in it, and this system's /tmp with --system-tmp
# (where the displays keep their sockets and authority files, for a program there to use a display
# of this system); copies the source as it is now in, as /root/mandelbrot, with --source. However
# COMMAND ends, the chroot is unmounted and released again; the status is COMMAND's. COMMAND runs
# in a subshell, without this chroot's lock descriptor: a process it leaves behind holds no lock.
with_chroot() {
    local dir="$1" suite="$2" system_tmp=0 source=0
    shift 2
    while [ "$1" != -- ]; do
        case "$1" in
        --system-tmp) system_tmp=1 ;;
        --source) source=1 ;;
        esac
        shift
    done
    shift
    (
        chroot_dir="$dir"
        hold_chroot_dir "$dir" "the Debian $suite chroot" || exit
        trap 'unmount_chroot_dir "$chroot_dir"' EXIT
        make_chroot "$dir" "$suite" || exit
        mount_chroot_dir "$dir" || exit
        if [ "$system_tmp" -eq 1 ]; then
            bind_system_tmp "$dir" || exit
        fi
        if [ "$source" -eq 1 ]; then
            copy_source_into_chroot "$dir" || exit
        fi
        "$@" {chroot_lock_fd}<&-
    )
}

# hold_chroot_dir DIR WHAT: waits until no other stage holds the chroot in DIR (named WHAT while it
# waits), then holds it until the shell ends; its descriptor in chroot_lock_fd.
hold_chroot_dir() {
    local dir="$1" what="$2"
    mkdir -p "$(dirname "$dir")"
    hold_lock "$dir.lock" "waiting for $what, which another stage is using"
    chroot_lock_fd="$held_lock"
}

# chroot_mounted DIR: whether anything is mounted in the chroot.
chroot_mounted() {
    grep -q " $1/" /proc/mounts
}

# What make_chroot writes into a chroot's configuration besides what debootstrap makes, each
# "FILE TEXT": a Release file past its Valid-Until date still used; dpkg unpacking without an fsync
# after each file (force-unsafe-io), as the stages' hundreds of desktop packages are unpacked: these
# systems are the checks' own, made again from nothing where one is lost; and no downloaded package
# kept once installed (a generation's would keep gigabytes).
chroot_settings=(
    "etc/apt/apt.conf.d/99no-valid-until Acquire::Check-Valid-Until \"false\";"
    "etc/dpkg/dpkg.cfg.d/99unsafe-io force-unsafe-io"
    "etc/apt/apt.conf.d/99no-kept-packages APT::Keep-Downloaded-Packages \"false\";"
)

# make_chroot DIR SUITE: a minimal Debian SUITE in DIR, made once, a copy of the suite's bare system
# (bare_system), with the settings of chroot_settings.
make_chroot() {
    local dir="$1" suite="$2"
    if [ -f "$dir/.made" ]; then
        write_chroot_settings "$dir" # (a chroot made before a setting was added gets it too)
        return
    fi
    ensure_packages debootstrap || return
    if chroot_mounted "$dir"; then
        echo "$dir is half made and has file systems mounted; unmount them first" >&2
        return 1
    fi
    local started=$SECONDS bare
    bare="$(bare_system "$suite")"
    mkdir -p "$(dirname "$bare")"
    with_lock "$bare.lock" "waiting for Debian $suite's bare system, which another stage is making" \
        make_bare_system "$suite" || return
    as_root rm -rf "$dir"
    mkdir -p "$(dirname "$dir")"
    as_root cp -a "$bare" "$dir" || return
    write_chroot_settings "$dir"
    as_root touch "$dir/.made"
    echo "Debian $suite made in $((SECONDS - started)) s from its bare system ($dir)"
}

# bare_system SUITE: where debootstrap's minimal Debian SUITE is kept, made once, and copied into
# each chroot of that suite (a generation's, the package stage's own, its minimal systems to install
# in).
bare_system() {
    echo "$cache_root/mandelbrot-testing/bare-$1"
}

# make_bare_system SUITE: the bare system, once, with debootstrap from this system's mirror.
make_bare_system() {
    local suite="$1" bare mirror started=$SECONDS
    bare="$(bare_system "$suite")"
    [ -f "$bare/.made" ] && return 0
    mirror="$(system_mirror)"
    as_root rm -rf "$bare"
    as_root debootstrap --variant=minbase "$suite" "$bare" "$mirror" \
        "/usr/share/debootstrap/scripts/$(debootstrap_script "$suite")" >"$bare.log" 2>&1 || {
        tail -n 20 "$bare.log" >&2
        return 1
    }
    as_root touch "$bare/.made"
    echo "Debian $suite bootstrapped in $((SECONDS - started)) s from $mirror ($bare)"
}

# write_chroot_settings DIR: the files of chroot_settings, in the chroot in DIR.
write_chroot_settings() {
    local setting
    for setting in "${chroot_settings[@]}"; do
        [ "$(cat "$1/${setting%% *}" 2>/dev/null)" = "${setting#* }" ] ||
            echo "${setting#* }" | as_root tee "$1/${setting%% *}" >/dev/null
    done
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
        esac || return
    done
}

# bind_system_tmp DIR: this system's /tmp seen in the chroot in DIR.
bind_system_tmp() {
    mountpoint -q "$1/tmp" || as_root mount --bind /tmp "$1/tmp"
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

# copy_source_into_chroot DIR: the source as it is now (copy_source) in the chroot in DIR, as
# /root/mandelbrot.
copy_source_into_chroot() {
    local dir="$1" copy
    copy="$(mktemp -d)"
    copy_source "$copy/mandelbrot" &&
        as_root rm -rf "$dir/root/mandelbrot" &&
        as_root cp -a "$copy/mandelbrot" "$dir/root/mandelbrot"
    local status=$?
    rm -rf "$copy"
    return "$status"
}

# in_chroot_dir DIR COMMAND...: the command as root in the chroot in DIR, with a clean environment.
in_chroot_dir() {
    local dir="$1"
    shift
    as_root chroot "$dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin CI="${CI:-}" "$@"
}
