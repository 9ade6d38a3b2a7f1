#!/usr/bin/env bash
# Installs what is missing, builds the project and runs every test, in a plain build and again in a build with
# sanitizers, then makes the Debian package and checks it. Each test starts a database server of its own in a
# temporary folder; the machine's own server is never touched. The last line sums up every test that ran.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

results=$(mktemp)
trap 'rm -f "$results"' EXIT
# Most of a test's time is a server starting or a bound running out, not work: twice as many at once as there are
# cores keeps the processors busy.
run_tests() {
    ctest --test-dir "$1" -j"$(($(nproc) * 2))" --output-on-failure "${@:2}" | tee -a "$results"
}

# lintian, desktop-file-utils and appstream check the package; tools/package.sh installs what building it needs.
install_missing lintian desktop-file-utils appstream
build "$root/build"
run_tests "$root/build"

# The whole suite once more under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer, but for the tests
# that mostly sit out a server's bounds (a stopped server, a held table): they ran above, and add waiting, not code.
build "$root/build-sanitize" all -DCMAKE_BUILD_TYPE=Debug -DBOLVEXA_SANITIZE=ON
run_tests "$root/build-sanitize" -E '^(BoundedWaits|HeldTable)\.|HeldByAnotherSession'

# The command-line tool needs no Qt: with Qt out of reach and the window switched off, it still configures and builds.
build "$root/build-cli" bolvexa-create-cli -DBOLVEXA_GUI=OFF -DBOLVEXA_TESTS=OFF -DBOLVEXA_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON

# The Debian package, made by the README's package command and checked from its own extracted files.
bash "$root/tools/package.sh"
bash "$root/tests/package/check.sh" "$root"/build-package/bolvexa-create_*.deb | tee -a "$results"

# ctest says "N% tests passed, F tests failed out of T"; the package check "package: P passed, F failed".
awk '/tests passed, [0-9]+ tests failed out of/ { passed += $NF - $4; failed += $4 }
     /^package: [0-9]+ passed, [0-9]+ failed$/ { passed += $2; failed += $4 }
     END { printf "suite: %d passed, %d failed\n", passed, failed }' "$results"
