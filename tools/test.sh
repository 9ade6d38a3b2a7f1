#!/usr/bin/env bash
# Installs what is missing, builds the project and runs every test, in a plain build and again in a build with
# sanitizers, then makes the Debian package and checks it. Each test starts a database server of its own in a
# temporary folder; the machine's own server is never touched.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# lintian, desktop-file-utils and appstream check the package; tools/package.sh installs what building it needs.
install_missing lintian desktop-file-utils appstream
build "$root/build"
ctest --test-dir "$root/build" -j"$(nproc)" --output-on-failure

# The whole suite once more under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer, but for the tests
# that mostly sit out a server's bounds (a stopped server, a held table): they ran above, and add waiting, not code.
build "$root/build-sanitize" all -DCMAKE_BUILD_TYPE=Debug -DBOLVEXA_SANITIZE=ON
ctest --test-dir "$root/build-sanitize" -j"$(nproc)" --output-on-failure \
    -E '^(BoundedWaits|HeldTable)\.|HeldByAnotherSession'

# The command-line tool needs no Qt: with Qt out of reach and the window switched off, it still configures and builds.
build "$root/build-cli" bolvexa-create-cli -DBOLVEXA_GUI=OFF -DBOLVEXA_TESTS=OFF -DBOLVEXA_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON

# The Debian package, made by the README's package command and checked from its own extracted files.
bash "$root/tools/package.sh"
bash "$root/tests/package/check.sh" "$root"/build-package/bolvexa-create_*.deb
