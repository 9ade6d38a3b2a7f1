#!/usr/bin/env bash
# Installs what is missing, builds the project and runs every test, in a plain build and again in a build with
# sanitizers. Each test starts a database server of its own in a temporary folder; the machine's own server is
# never touched.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
build "$root/build"
ctest --test-dir "$root/build" -j"$(nproc)" --output-on-failure

# The whole suite once more under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer.
build "$root/build-sanitize" all -DCMAKE_BUILD_TYPE=Debug -DBOLVEXA_SANITIZE=ON
ctest --test-dir "$root/build-sanitize" -j"$(nproc)" --output-on-failure
