#!/usr/bin/env bash
# The whole way of a login without a database account, on a desktop, from the start to a finished create run: the
# access dialog (not the start-up dialog), Enter on its set-up, pkexec asking polkit, whose rule for this test says
# DECISION (yes or no), and then either the main window, a create run and its completion message, after which the
# login reaches the server through the socket with its new account; or the dialog again with nothing changed on the
# server, Enter now opening the log-in with another account instead of asking again, and Esc ending the program.
#
# Everything the test changes lives in a private mount namespace of its own, so that nothing stays on the machine:
# the distribution's socket path leads to the test's server, the user list holds the test's login, the helper and
# the polkit action stand where the action names them, the rule is the test's, and a system bus and polkitd of the
# test's own run there.
# Usage: setup_through_polkit.sh PROGRAM HELPER POLICY DECISION
set -euo pipefail
if ((EUID != 0)); then
    echo "Needs root (a mount namespace, a login of the test's own, polkitd)." >&2
    exit 77
fi
if [[ -z ${BOLVEXA_PRIVATE_MOUNTS:-} ]]; then
    BOLVEXA_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"

app=$(realpath "$1") helper=$(realpath "$2") policy=$(realpath "$3") decision=$4
login=t17desk uid=41710
dbus_pid='' polkitd_pid=''

stop_polkit() {
    local pid
    for pid in "$polkitd_pid" "$dbus_pid"; do
        [[ -n $pid ]] && stop_process "$pid" 50
    done
    polkitd_pid='' dbus_pid=''
}
# The desktop helpers' cleanup, with the test's bus and polkitd first; the mounts go with the namespace.
trap 'end_app; stop_polkit; stop_desktop; stop_server; rm -rf "$work"' EXIT

# writable DIR: DIR may be written in this namespace only, over what it holds (an overlay, its upper layer in work).
writable() {
    local dir=$1 layer
    layer=$work/layers/$(tr / _ <<<"$dir")
    mkdir -p "$layer/upper" "$layer/work"
    mount -t overlay overlay -o "lowerdir=$dir,upperdir=$layer/upper,workdir=$layer/work" "$dir"
}

start_test
trap 'end_app; stop_polkit; stop_desktop; stop_server; rm -rf "$work"' EXIT
chmod 711 "$work"
# The program runs as the login: a copy where the login may reach it, whoever may enter the build folder.
mkdir -m 755 "$work/bin"
install -m 755 "$app" "$work/bin/"
app=$work/bin/$(basename "$app")
start_server || give_up "the database server did not start"
# As a distribution ships it: no anonymous accounts, which would let the login in (MySQL's own installation makes
# neither them nor a test database).
if [[ $server_kind == mariadb ]]; then
    admin -e "DELETE FROM mysql.global_priv WHERE User = ''; DROP DATABASE test; FLUSH PRIVILEGES"
fi

# The folders the test mounts on: a machine that never ran the server or a system bus lacks them (a fresh root has
# neither), and then they are made in this namespace only, over a writable layer of /run.
missing=()
for dir in /run/mysqld /run/dbus; do
    [[ -d $dir ]] || missing+=("$dir")
done
if ((${#missing[@]})); then
    writable /run
    mkdir "${missing[@]}"
fi

# The distribution's socket path leads to the test's server.
mount -t tmpfs tmpfs /run/mysqld
touch /run/mysqld/mysqld.sock
mount --bind "$socket" /run/mysqld/mysqld.sock

# The login, with a home of its own.
cp /etc/passwd "$work/passwd"
echo "$login:x:$uid:$uid::$work/home:/bin/bash" >>"$work/passwd"
mount --bind "$work/passwd" /etc/passwd
mkdir -m 700 "$work/home" "$work/runtime"
chown "$uid:$uid" "$work/home" "$work/runtime"

# The helper where the polkit action names it, and the action where polkit reads it.
helper_path=$(sed -n 's|.*"org.freedesktop.policykit.exec.path">\([^<]*\)<.*|\1|p' "$policy")
[[ $helper_path == /* ]] || give_up "the policy names no helper"
existing=$(dirname "$helper_path")
while [[ ! -d $existing ]]; do existing=$(dirname "$existing"); done
writable "$existing"
mkdir -p "$(dirname "$helper_path")"
install -m 755 "$helper" "$helper_path"
writable /usr/share/polkit-1/actions
install -m 644 "$policy" /usr/share/polkit-1/actions/

# The rule answers for this login alone and leaves a mark when it is asked.
writable /etc/polkit-1/rules.d
mkdir -m 1777 "$work/marks"
case $decision in
yes) result=YES ;;
no) result=NO ;;
*) give_up "no decision called '$decision'" ;;
esac
cat >/etc/polkit-1/rules.d/10-bolvexa-test.rules <<RULES
polkit.addRule(function(action, subject) {
    if (action.id == "hu.bolvexa.Create.setup-account" && subject.user == "$login") {
        polkit.spawn(["/usr/bin/touch", "$work/marks/asked"]);
        return polkit.Result.$result;
    }
});
RULES
chmod 644 /etc/polkit-1/rules.d/10-bolvexa-test.rules

# A system bus and polkitd of the test's own.
mount -t tmpfs tmpfs /run/dbus
dbus-daemon --system --fork --print-pid=3 3>"$work/dbus.pid" >"$work/dbus.log" 2>&1 || give_up "no system bus"
dbus_pid=$(cat "$work/dbus.pid")
/usr/lib/polkit-1/polkitd --no-debug >"$work/polkitd.log" 2>&1 &
polkitd_pid=$!
for _ in $(seq 1 100); do
    pkaction --action-id hu.bolvexa.Create.setup-account >/dev/null 2>&1 && break
    sleep 0.1
done
pkaction --action-id hu.bolvexa.Create.setup-account >/dev/null 2>&1 || give_up "polkitd does not know the action"

# The program as the login, in the environment a desktop session gives it.
launch /run/mysqld/mysqld.sock setpriv --reuid="$uid" --regid="$uid" --clear-groups \
    env HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" USER="$login" LOGNAME="$login" SHELL=/bin/bash

wait_window '^Bolvexa_create$' || give_up "no access dialog"
dialog=$window
[[ -z $(xdotool search --onlyvisible --name '^Confirm$' 2>/dev/null) ]] || fail "the start-up dialog showed"
check_dialog_frame "access dialog" "$dialog"
check_centred "access dialog" "$dialog"
activate "$dialog" || give_up "the window $dialog did not become the active window"
xdotool key Return

if [[ $decision == no ]]; then
    for _ in $(seq 1 100); do
        [[ -e $work/marks/asked ]] && break
        sleep 0.1
    done
    [[ -e $work/marks/asked ]] || give_up "polkit was not asked"
    for _ in $(seq 1 100); do
        pgrep -P "$app_pid" -x pkexec >/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null || give_up "the program ended when the set-up was refused"
    xwininfo -id "$dialog" | grep -q 'Map State: IsViewable' || fail "the access dialog is gone after the refusal"
    [[ -z $(xdotool search --onlyvisible --name 'Kelvarin Számitástechnika' 2>/dev/null) ]] ||
        fail "the main window opened although the set-up was refused"
    [[ $(admin -N -e "SELECT COUNT(*) FROM mysql.user WHERE User = '$login'") == 0 ]] ||
        fail "the refused set-up made an account"
    # Refused, the set-up is no longer the default: Enter opens the log-in with another account, and polkit is not
    # asked again.
    rm -f "$work/marks/asked"
    activate "$dialog" || give_up "the window $dialog did not become the active window"
    xdotool key Return
    wait_window '^Bolvexa_create$' "$dialog" || give_up "Enter after the refusal did not open the account dialog"
    account_dialog=$window
    [[ -e $work/marks/asked ]] && fail "Enter after the refusal asked polkit again"
    activate "$account_dialog" || give_up "the window $account_dialog did not become the active window"
    xdotool key Escape
    gone "$account_dialog" || give_up "the account dialog did not close on Esc"
    activate "$dialog" || give_up "the window $dialog did not become the active window"
    xdotool key Escape
    if program_ends; then
        ((app_status == 0)) || fail "the program ended with status $app_status"
    else
        fail "Esc in the access dialog did not end the program"
    fi
    finish_test
fi

wait_window 'Kelvarin Számitástechnika' || give_up "no main window after the set-up"
main=$window
[[ -e $work/marks/asked ]] || fail "the set-up went on without asking polkit"
activate "$main" || give_up "the window $main did not become the active window"
xdotool key Return
wait_window '^Bolvexa_create$' || give_up "no password dialog"
password_dialog=$window
xdotool type --delay 20 'jelszo-17'
xdotool key Tab
xdotool type --delay 20 'jelszo-17'
xdotool key Return
wait_window '^Bolvexa_create$' "$password_dialog" || give_up "no completion message"
activate "$window" || give_up "the window $window did not become the active window"
xdotool key Return
if program_ends; then
    ((app_status == 0)) || fail "the program ended with status $app_status"
else
    fail "the program did not end after the completion message"
fi
tables=$(admin -N -e "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'bolvexa'")
((tables == 12)) || fail "the run left $tables tables"
fault=$(socket_account_fault "$login")
[[ -z $fault ]] || fail "the login's account: $fault"
who=$(setpriv --reuid="$uid" --regid="$uid" --clear-groups env -i mariadb --no-defaults -N -e 'SELECT CURRENT_USER()' 2>&1) ||
    true
[[ $who == "$login@localhost" ]] || fail "the login does not reach the server through the socket with its account: $who"
finish_test
