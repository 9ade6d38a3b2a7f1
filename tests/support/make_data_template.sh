#!/usr/bin/env bash
# Makes the data directory that the test servers start from copies of: mariadb-install-db runs once for a run of the
# suite instead of once per server. Its result is the same for every server (the few that need other install options
# still make their own). Where BOLVEXA_TEST_SERVER is "mysql", MySQL's own initialisation makes it instead, with the
# server from the root in BOLVEXA_MYSQL_ROOT (or MYSQL_ROOT, the build folder's default); each test server sets root
# up through the socket itself, and the template is DIR-mysql, so that a MariaDB pass and a MySQL pass of the same build
# folder do not share one.
# Usage: make_data_template.sh DIR [MYSQL_ROOT]        (the data directory is DIR/data, or DIR-mysql/data)
set -euo pipefail
dir=$1
if [[ ${BOLVEXA_TEST_SERVER:-} == mysql ]]; then
    dir=$dir-mysql
fi
rm -rf "$dir"
mkdir -p "$dir"
if [[ ${BOLVEXA_TEST_SERVER:-} == mysql ]]; then
    root=${BOLVEXA_MYSQL_ROOT:-${2:-}}
    if [[ ! -x $root/usr/sbin/mysqld ]]; then
        echo "no MySQL server in '$root': make the root with tools/mysql_root.sh" >&2
        exit 1
    fi
    mkdir -p "$dir/tmp"
    if ! "$root/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2" \
        --library-path "$root/usr/lib/x86_64-linux-gnu:$root/lib/x86_64-linux-gnu" "$root/usr/sbin/mysqld" \
        --no-defaults --basedir="$root/usr" --lc-messages-dir="$root/usr/share/mysql" \
        --plugin-dir="$root/usr/lib/mysql/plugin" --user=root --innodb-redo-log-capacity=8M \
        --initialize-insecure --datadir="$dir/data" --tmpdir="$dir/tmp" --log-error="$dir/install.log"; then
        cat "$dir/install.log" >&2
        exit 1
    fi
    exit 0
fi
if ! mariadb-install-db --no-defaults --datadir="$dir/data" --user=root --auth-root-authentication-method=socket \
    >"$dir/install.log" 2>&1; then
    cat "$dir/install.log" >&2
    exit 1
fi
