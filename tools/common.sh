# shellcheck shell=bash
# Shared by the project's scripts: installs what a fresh Debian 12 or 13 machine lacks and builds the project.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building both programs needs, and all that the package command installs besides package_tools: the compiler,
# CMake, Qt's development files, the header of MariaDB Connector/C (with the library the set-up helper links) and
# OpenSSL's headers (the password's stored forms are made with libcrypto).
build_packages=(g++ cmake make pkg-config qt6-base-dev libmariadb-dev libssl-dev)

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

failed_stages=()

# stage NAME COMMAND...: runs one stage of a test script, says how long it took and whether it passed, and goes on
# either way; a failed one is added to failed_stages. The stages' commands chain their steps with && (errexit is off inside a condition).
stage() {
    local name=$1 start=$SECONDS status=0
    shift
    echo "=== stage: $name"
    "$@" || status=$?
    if ((status)); then
        failed_stages+=("$name")
        echo "=== stage failed: $name (status $status, $((SECONDS - start)) s)"
    else
        echo "=== stage passed: $name ($((SECONDS - start)) s)"
    fi
}

# suite_summary RESULTS: the line that sums up the test output gathered in RESULTS, "suite: N passed, F failed" and
# the names of the failed tests.
# ctest says "N% tests passed, F tests failed out of T" and lists each failed test as "<tab>  12 - Name (Failed)";
# the package check says "package: P passed, F failed" and each failed check as "FAILED: what". The summary names
# every failed test, so that a log cut to its last lines still says what to look at; the tests that only a MySQL
# server can run, or only MariaDB (in the MySQL pass), which ctest lists the same way as "(Skipped)", are not among
# them.
suite_summary() {
    awk '/tests passed, [0-9]+ tests failed out of/ { passed += $NF - $4; failed += $4 }
        /^package: [0-9]+ passed, [0-9]+ failed$/ { passed += $2; failed += $4 }
        /^\t *[0-9]+ - / && !/\(Skipped\)$/ { sub(/^\t *[0-9]+ - /, ""); names = names (names ? ", " : "") $0 }
        /^FAILED: / { sub(/^FAILED: /, ""); names = names (names ? ", " : "") "package: " $0 }
        END { printf "suite: %d passed, %d failed", passed, failed; if (names) printf " (%s)", names }' "$1"
}

# suite_verdict RESULTS: a test script's last line: the summary, then the stages that failed or that every stage
# passed; false when a stage failed.
suite_verdict() {
    local summary list
    summary=$(suite_summary "$1")
    if ((${#failed_stages[@]})); then
        list=$(printf '%s, ' "${failed_stages[@]}")
        echo "$summary; stages failed: ${list%, }"
        return 1
    fi
    echo "$summary; every stage passed"
}
