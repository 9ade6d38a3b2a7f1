#!/usr/bin/env bash
# The set-up helper run as pkexec would run it, and as it must not be run, against a database server of the test's
# own that stands at the distribution's socket path inside a private mount namespace of the test (the machine's own
# socket and logins are never touched: the namespace also holds the test's own logins, in its own copy of the user
# list, and its own /etc/login.defs). The helper serves only the login pkexec names, never one given as an argument;
# only uids in the range of login.defs, never nobody; refuses root, system users and the reserved names; leaves an
# existing account as it was, and makes none beside an account of the same name at another host; and the account it
# makes lets its login in through the socket with every privilege. The same checks run against MariaDB and, with
# BOLVEXA_TEST_SERVER=mysql, against MySQL; the one that only MySQL can show says so.
# Usage: setup_account.sh HELPER
set -euo pipefail
helper=$(realpath "$1")
if ((EUID != 0)); then
    echo "Needs root (a mount namespace, and the helper runs as root)." >&2
    exit 77
fi
if [[ -z ${BOLVEXA_PRIVATE_MOUNTS:-} ]]; then
    BOLVEXA_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
# shellcheck source-path=SCRIPTDIR source=../../bench/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../bench/lib.sh"

work=$(mktemp -d)
# The helper is run as a login too: a copy where that login may reach it, whoever may enter the build folder.
chmod 711 "$work"
install -m 755 "$helper" "$work/bolvexa-create-setup"
helper=$work/bolvexa-create-setup
cleanup() {
    stop_server
    umount /etc/passwd /etc/login.defs /run/mysqld/mysqld.sock /run/mysqld 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

start_server || { echo "the database server did not start" >&2; exit 1; }
# As a distribution ships it: no anonymous accounts, which would let any login in (MySQL's own installation makes
# none).
if [[ $server_kind == mariadb ]]; then
    admin -e "DELETE FROM mysql.global_priv WHERE User = ''; FLUSH PRIVILEGES"
fi

# The distribution's socket path leads to the test's server, for this namespace only.
mount -t tmpfs tmpfs /run/mysqld
touch /run/mysqld/mysqld.sock
mount --bind "$socket" /run/mysqld/mysqld.sock

# The test's logins: people's user ids, some with the names the helper must refuse.
# The machine's own logins stay, but none with the uids the test gives its logins at the ends of the range.
grep -Ev '^[^:]*:[^:]*:(1000|60000):' /etc/passwd >"$work/passwd"
cat >>"$work/passwd" <<'USERS'
t17anna:x:41701:41701::/nonexistent:/usr/sbin/nologin
t17bea:x:41702:41702::/nonexistent:/usr/sbin/nologin
bolvexa:x:41703:41703::/nonexistent:/usr/sbin/nologin
root:x:41704:41704::/nonexistent:/usr/sbin/nologin
mysql:x:41705:41705::/nonexistent:/usr/sbin/nologin
mariadb.sys:x:41706:41706::/nonexistent:/usr/sbin/nologin
t17"x:x:41707:41707::/nonexistent:/usr/sbin/nologin
t25cid:x:41708:41708::/nonexistent:/usr/sbin/nologin
t25dan:x:41709:41709::/nonexistent:/usr/sbin/nologin
t25sys:x:999:999::/nonexistent:/usr/sbin/nologin
t25first:x:1000:1000::/nonexistent:/usr/sbin/nologin
t25last:x:60000:60000::/nonexistent:/usr/sbin/nologin
t25over:x:60001:60001::/nonexistent:/usr/sbin/nologin
t25dyn:x:61184:61184::/nonexistent:/usr/sbin/nologin
t25narrow:x:50005:50005::/nonexistent:/usr/sbin/nologin
t25mid:x:41710:41710::/nonexistent:/usr/sbin/nologin
t25plain:x:41711:41711::/nonexistent:/usr/sbin/nologin
mysql.sys:x:41712:41712::/nonexistent:/usr/sbin/nologin
mysql.session:x:41713:41713::/nonexistent:/usr/sbin/nologin
mysql.infoschema:x:41714:41714::/nonexistent:/usr/sbin/nologin
t25nosock:x:41715:41715::/nonexistent:/usr/sbin/nologin
USERS
mount --bind "$work/passwd" /etc/passwd
# Debian's range of people's logins, with the file's own comments and spacing; later the test narrows it.
printf '# comment\nUID_MIN\t\t\t 1000\nUID_MAX\t\t\t60000\n#SYS_UID_MAX\t\t  999\n' >"$work/login.defs"
touch /etc/login.defs
mount --bind "$work/login.defs" /etc/login.defs

# bea has an account already, with a password and one privilege; cid has one for every host, with a password, and
# dan two at other hosts: an account at localhost beside them would take cid's password login through the socket.
admin -e "CREATE USER t17bea@localhost IDENTIFIED BY 'bea-jelszo'; GRANT SELECT ON mysql.* TO t17bea@localhost"
admin -e "CREATE USER 't25cid'@'%' IDENTIFIED BY 'cid-jelszo'; CREATE USER 't25dan'@'127.0.0.1';
    CREATE USER 't25dan'@'192.168.%'"
accounts() {
    admin -N -e "SELECT CONCAT(User, '@', Host) FROM mysql.user ORDER BY User, Host"
    admin -N -e "SHOW CREATE USER t17bea@localhost; SHOW GRANTS FOR t17bea@localhost; SHOW CREATE USER 't25cid'@'%'"
}
before=$(accounts)

# run_helper WHAT STATUS [env/setpriv prefix...] -- [arguments...]: runs the helper with a cleared environment, as
# pkexec does, and checks its exit status.
run_helper() {
    local what=$1 wanted=$2 status=0 prefix=()
    shift 2
    while (($#)) && [[ $1 != -- ]]; do
        prefix+=("$1")
        shift
    done
    shift
    env -i "${prefix[@]}" "$helper" "$@" >"$work/out" 2>&1 || status=$?
    ((status == wanted)) || fail "$what: exit status $status, not $wanted: $(cat "$work/out")"
}

# What   status   how it is run
run_helper "without pkexec" 3 --
run_helper "PKEXEC_UID not a number" 3 PKEXEC_UID=41701x --
run_helper "as a login, not as root" 3 setpriv --reuid=41701 --regid=41701 --clear-groups env PKEXEC_UID=41701 --
run_helper "another login as an argument" 2 PKEXEC_UID=41701 -- t17bea
run_helper "a user name as an argument" 2 PKEXEC_UID=41701 -- --user=t17anna
run_helper "root" 4 PKEXEC_UID=0 --
run_helper "a system user" 4 PKEXEC_UID=1 --
run_helper "uid 999, below UID_MIN" 4 PKEXEC_UID=999 --
run_helper "uid 60001, above UID_MAX" 4 PKEXEC_UID=60001 --
run_helper "uid 61184, systemd's dynamic users" 4 PKEXEC_UID=61184 --
run_helper "nobody" 4 PKEXEC_UID=65534 --
run_helper "a user id without a login" 4 PKEXEC_UID=41799 --
run_helper "the name bolvexa" 4 PKEXEC_UID=41703 --
run_helper "the name root" 4 PKEXEC_UID=41704 --
run_helper "the name mysql" 4 PKEXEC_UID=41705 --
run_helper "the name mariadb.sys" 4 PKEXEC_UID=41706 --
run_helper "the name mysql.sys" 4 PKEXEC_UID=41712 --
run_helper "the name mysql.session" 4 PKEXEC_UID=41713 --
run_helper "the name mysql.infoschema" 4 PKEXEC_UID=41714 --
run_helper "a name with a quote" 4 PKEXEC_UID=41707 --
run_helper "a login with an account" 5 PKEXEC_UID=41702 --
grep -q "exists already ('t17bea'@'localhost')" "$work/out" ||
    fail "the helper did not say which account exists: $(cat "$work/out")"
run_helper "a login with an account for every host" 5 PKEXEC_UID=41708 --
grep -q "exists already ('t25cid'@'%')" "$work/out" ||
    fail "the helper did not say which account exists: $(cat "$work/out")"
run_helper "a login with accounts at other hosts" 5 PKEXEC_UID=41709 --
grep -q "exists already ('t25dan'@'127.0.0.1', 't25dan'@'192.168.%')" "$work/out" ||
    fail "the helper did not say which accounts exist: $(cat "$work/out")"
[[ $(accounts) == "$before" ]] || fail "the refusals changed accounts: $(diff <(echo "$before") <(accounts))"

# The login pkexec names gets its account, and it logs in through the distribution's socket with it.
run_helper "a login without an account" 0 PKEXEC_UID=41701 --
fault=$(socket_account_fault t17anna)
[[ -z $fault ]] || fail "the new account: $fault"
grants=$(admin -N -e "SHOW GRANTS FOR t17anna@localhost")
who=$(setpriv --reuid=41701 --regid=41701 --clear-groups env -i mariadb --no-defaults -N -e 'SELECT CURRENT_USER()' 2>&1) ||
    true
[[ $who == t17anna@localhost ]] || fail "the login does not reach the server with its account: $who"
after=$(accounts)
run_helper "the same login again" 5 PKEXEC_UID=41701 --
[[ $(accounts) == "$after" ]] || fail "the second run changed accounts"
[[ $(admin -N -e "SHOW GRANTS FOR t17anna@localhost") == "$grants" ]] || fail "the second run changed the grants"

# The ends of the range are people's logins.
run_helper "uid 1000, UID_MIN" 0 PKEXEC_UID=1000 --
run_helper "uid 60000, UID_MAX" 0 PKEXEC_UID=60000 --
# The range is the file's: narrowed, it refuses what it left out and serves what it holds.
printf 'UID_MIN 50000\nUID_MAX 50010\n' >"$work/login.defs"
run_helper "uid 41710, below a narrowed UID_MIN" 4 PKEXEC_UID=41710 --
run_helper "uid 50005, within a narrowed range" 0 PKEXEC_UID=50005 --
# A file that gives no range, or no number, leaves 1000 to 60000.
printf '#UID_MIN 1\nUID_MAX many\n' >"$work/login.defs"
run_helper "uid 60001 where the file gives no range" 4 PKEXEC_UID=60001 --
run_helper "uid 41711 where the file gives no range" 0 PKEXEC_UID=41711 --
for login in t25first t25last t25narrow t25plain; do
    [[ $(admin -N -e "SELECT COUNT(*) FROM mysql.user WHERE User = '$login' AND Host = 'localhost'") == 1 ]] ||
        fail "$login got no account"
done

# MySQL only: where root is not let in through the socket (here, an empty password), MySQL's auth_socket plugin need
# not be loaded; the helper says so in words instead of the server's bare error, and makes nothing.
if [[ $server_kind == mysql ]]; then
    admin -e "ALTER USER root@localhost IDENTIFIED WITH caching_sha2_password BY ''; UNINSTALL PLUGIN auth_socket"
    run_helper "MySQL only: the auth_socket plugin not loaded" 1 PKEXEC_UID=41715 --
    grep -q "auth_socket plugin, .* is not loaded on the server; nothing was made" "$work/out" ||
        fail "the helper did not say that the plugin is missing: $(cat "$work/out")"
fi
[[ $(admin -N -e "SELECT COUNT(*) FROM mysql.user WHERE User IN ('t25sys', 't25over', 't25dyn', 'nobody', 't25cid',
    't25dan', 't25mid', 't25nosock') AND Host = 'localhost'") == 0 ]] || fail "a refused login got an account"

if ((failures)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "All checks passed."
