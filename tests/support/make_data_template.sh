#!/usr/bin/env bash
# Makes the data directory that the test servers start from copies of: mariadb-install-db runs once for a run of the
# suite instead of once per server. Its result is the same for every server (the few that need other install options
# still make their own).
# Usage: make_data_template.sh DIR        (the data directory is DIR/data)
set -euo pipefail
dir=$1
rm -rf "$dir"
mkdir -p "$dir"
if ! mariadb-install-db --no-defaults --datadir="$dir/data" --user=root --auth-root-authentication-method=socket \
    >"$dir/install.log" 2>&1; then
    cat "$dir/install.log" >&2
    exit 1
fi
