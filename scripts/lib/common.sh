# Shared by the scripts: the project root and installing Debian packages that are missing.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

# ensure_packages PKG...: installs the packages that are not installed yet, with apt-get on
# Debian or Ubuntu (through sudo when not root); elsewhere says what to install by hand.
ensure_packages() {
    if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
        echo "Not a Debian or Ubuntu system: install by hand the equivalents of: $*" >&2
        return 0
    fi
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ "${#missing[@]}" -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "Missing packages and no sudo: as root, run: apt-get install ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q </dev/null
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

# What the program needs to build, and what its headless runner needs to draw without a desktop.
build_packages=(cmake g++ make libsdl2-dev)
display_packages=(xvfb openbox libx11-dev libxau-dev libxtst-dev libpng-dev libgl1 libglx-mesa0 libgl1-mesa-dri)
