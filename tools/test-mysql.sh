#!/usr/bin/env bash
# The tests against Oracle's MySQL 9.7: makes the Debian sid root that holds its server, or reuses it
# (tools/mysql_root.sh; BOLVEXA_MYSQL_ROOT names a root made elsewhere), builds what the tests need in the plain build
# folder, says which MySQL it runs, and runs with BOLVEXA_TEST_SERVER=mysql the provisioning and command-line suites,
# the set-up helper's test and the desktop tests that start a server. Each test starts a MySQL server of its own; the
# machine's own server is never touched. The last line sums up as tools/test.sh does (the tests that only MariaDB can
# run are skipped by name and not counted as failed), and the status is 1 when anything failed.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

results=$(mktemp)
trap 'rm -f "$results"' EXIT
export BOLVEXA_TEST_SERVER=mysql

# A MySQL server's start takes seconds of processor time where MariaDB's takes a tenth: two tests per core, at which
# the MySQL pass was measured, rather than the plain pass's four.
run_tests() {
    ctest --test-dir "$root/build" -j"$(($(nproc) * 2))" --output-on-failure "$@" | tee -a "$results"
}

mysql_root() {
    local made version
    made=$(bash "$root/tools/mysql_root.sh" ${BOLVEXA_MYSQL_ROOT:+"$BOLVEXA_MYSQL_ROOT"} </dev/null) || return
    BOLVEXA_MYSQL_ROOT=$(tail -n 1 <<<"$made")
    export BOLVEXA_MYSQL_ROOT
    # The server runs from the host through the root's own loader, as the tests run it.
    version=$("$BOLVEXA_MYSQL_ROOT/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2" --library-path \
        "$BOLVEXA_MYSQL_ROOT/usr/lib/x86_64-linux-gnu:$BOLVEXA_MYSQL_ROOT/lib/x86_64-linux-gnu" \
        "$BOLVEXA_MYSQL_ROOT/usr/sbin/mysqld" --version) || return
    echo "The tests run against MySQL: ${version#*/mysqld  }"
}

# The folder's own configuration stands (tools/test.sh made it); only the programs the tests below run are built.
build_for_tests() {
    cmake -S "$root" -B "$root/build" -DBOLVEXA_WERROR=ON &&
        cmake --build "$root/build" -j"$(nproc)" --target provisioning_tests cli_tests bolvexa-create-setup \
            Bolvexa_Create
}

# The data template for MySQL is made first, by the fixture test the suites require.
suites() {
    run_tests -L '^(provisioning_tests|cli_tests)$'
}

# The desktop tests that start a server, and the helper's test; the start without any server installed has nothing of
# MySQL's to show.
helper_and_desktop() {
    run_tests -R '^(helper|desktop)\.' -E '^desktop\.startup_without_server\.'
}

install_missing
# Without the root or the programs no test can run: the stages after a failed one are left out.
stage "MySQL's root" mysql_root
((${#failed_stages[@]})) || stage "build" build_for_tests
if ((${#failed_stages[@]} == 0)); then
    stage "provisioning and command-line tests against MySQL" suites
    stage "set-up helper and desktop tests against MySQL" helper_and_desktop
fi
suite_verdict "$results"
