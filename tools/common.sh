# shellcheck shell=bash
# Shared by the project's scripts: installs what a fresh Debian 12 or 13 machine lacks and builds the project.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building both programs needs, and all that the package command installs besides package_tools: the compiler,
# CMake, Qt's development files and the header of MariaDB Connector/C (with the library the set-up helper links).
build_packages=(g++ cmake make pkg-config qt6-base-dev libmariadb-dev)

# What running and testing need besides; all of it from Debian's own packages.
packages=(
    "${build_packages[@]}"
    libmariadb3
    # Qt's own texts in Hungarian (qtbase_hu), which the window loads whatever the system's language.
    qt6-translations-l10n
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

# install_missing [PACKAGE...]: installs what running and testing need, and the packages named, where missing.
install_missing() {
    install_only_missing "${packages[@]}" "$@"
}

# install_only_missing PACKAGE...: installs the packages named that are not installed, and only those: apt-get marks
# every package it is asked for as installed by hand, one already installed as another's dependency too, which then
# stays when what it came with is removed.
install_only_missing() {
    local missing=() package
    for package in "$@"; do
        # Installed is installed whatever is wanted of it ("hold ok installed" too).
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q ' ok installed$' || missing+=("$package")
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
