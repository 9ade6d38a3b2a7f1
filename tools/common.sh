# shellcheck shell=bash
# Shared by the project's scripts: installs what a fresh Debian 12 or 13 machine lacks and builds the project.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building, running and testing need; all of it from Debian's own packages.
packages=(
    g++ cmake make pkg-config
    qt6-base-dev
    # Qt's own texts in Hungarian (qtbase_hu), which the window loads whatever the system's language.
    qt6-translations-l10n
    libmariadb-dev libmariadb3
    mariadb-server mariadb-client
    # my_print_defaults, against which the tests compare the reading of option files.
    mariadb-client-core
    googletest libgtest-dev
    fonts-dejavu-core
    # localedef's character maps, for the test of a terminal in Latin-2.
    locales
    xvfb openbox xdotool x11-utils
    # The desktop tests on Wayland: weston, and Qt's Wayland platform, with which the window also runs natively on a
    # Wayland desktop.
    weston qt6-wayland
    # The desktop tests' looks at a window's pixels.
    imagemagick
    galera-4
    # The set-up through polkit: pkexec, and for its tests a system bus and polkitd of their own.
    pkexec polkitd dbus-daemon
)

# What making the Debian package needs besides (tools/package.sh), and what checking it needs (tools/test.sh).
# dpkg-dev: dpkg-shlibdeps and dpkg-buildflags; file: CPack finds the programs to scan with it; librsvg2-bin: the
# icon's bitmaps. lintian, desktop-file-utils and appstream check the package.
# shellcheck disable=SC2034 # used by the scripts that source this file
package_tools=(dpkg-dev file librsvg2-bin)
# shellcheck disable=SC2034
package_check_tools=(lintian desktop-file-utils appstream)

install_missing() {
    local wanted=("${packages[@]}" "$@") missing=() package
    for package in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

# build DIR [TARGET [cmake options...]]: configures and builds everything, or just TARGET.
build() {
    local dir=$1 target=${2:-all}
    shift $(($# < 2 ? $# : 2))
    cmake -S "$root" -B "$dir" -DBOLVEXA_WERROR=ON "$@" &&
        cmake --build "$dir" -j"$(nproc)" --target "$target"
}
