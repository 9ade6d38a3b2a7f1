#!/usr/bin/env bash
# Installs what is missing, builds the project and runs every test. Each test starts a database server of its own
# in a temporary folder; the machine's own server is never touched.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
build "$root/build"
ctest --test-dir "$root/build" -j"$(nproc)" --output-on-failure
