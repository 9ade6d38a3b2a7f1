#!/usr/bin/env bash
# The real program on a desktop while another session holds a table of an existing installation (LOCK TABLES ...
# WRITE, as the invoicing application may): during the create run's wait the window keeps painting (the line below
# the drop warning counts the seconds down, so its pixels change every second) and can be moved; a click on
# "Adatbásis törlése" during the run does nothing; the error display comes at the bound. (Its text, which names the
# table, and the waiting line's text are read in the offscreen window tests: a message box's text cannot be read
# back from the display.)
# Usage: held_table.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"

app=$1
holder_pid=''
start_test
end_holder() {
    exec 7>&- 2>/dev/null || true
    [[ -n $holder_pid ]] && { kill "$holder_pid" 2>/dev/null || true; wait "$holder_pid" 2>/dev/null || true; }
    holder_pid=''
}
trap 'end_holder; cleanup' EXIT
start_server || give_up "the database server did not start"

# password_and_run MAIN: "Létrehoz", the same password twice and Enter in the password dialog.
password_and_run() {
    activate "$1" || give_up "the window $1 did not become the active window"
    xdotool mousemove --window "$1" 110 84 click 1
    wait_window '^Bolvexa_create$' || give_up "no password dialog"
    password_dialog=$window
    xdotool type --delay 20 'jelszo-20'
    xdotool key Tab
    xdotool type --delay 20 'jelszo-20'
    xdotool key Return
}

tables_of_bolvexa() {
    admin -N -e "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'bolvexa'"
}

# An installation made by the program itself.
launch "$socket"
wait_window 'Kelvarin Számitástechnika' || give_up "no main window"
password_and_run "$window"
wait_window '^Bolvexa_create$' "$password_dialog" || give_up "no completion message of the first run"
xdotool key Return
program_ends || give_up "the program did not end after the first run"
installed=$(tables_of_bolvexa)

# Another session takes the customers' table and keeps it.
mkfifo "$work/holder"
admin <"$work/holder" >"$work/holder.log" 2>&1 &
holder_pid=$!
exec 7>"$work/holder"
echo "LOCK TABLES bolvexa.vevo WRITE;" >&7
for _ in $(seq 1 50); do
    admin -e "SET SESSION lock_wait_timeout = 1; LOCK TABLES bolvexa.vevo READ" >/dev/null 2>&1 || break
    sleep 0.1
done

launch "$socket"
wait_window 'Kelvarin Számitástechnika' || give_up "no main window"
main=$window
password_and_run "$main"
started=$SECONDS

# The wait: three looks at the window, a second apart, from the third second on; each differs from the one before.
sleep 3
previous=''
for look in 1 2 3; do
    shot=$(import -window "$main" rgb:- 2>/dev/null | md5sum)
    if [[ -n $previous && $shot == "$previous" ]]; then
        fail "the window's pixels did not change within a second of the wait (look $look)"
    fi
    previous=$shot
    if ((look == 2)); then
        # A click on the drop button while the run waits.
        xdotool mousemove --window "$main" 320 84 click 1
    fi
    sleep 1
done

# It can be moved while the run waits.
read_geometry "$main"
before_x=$win_x before_y=$win_y
xdotool windowmove "$main" $((before_x > 100 ? 20 : 200)) 40
moved=0
for _ in $(seq 1 20); do
    read_geometry "$main"
    if ((win_x != before_x || win_y != before_y)); then
        moved=1
        break
    fi
    sleep 0.1
done
((moved)) || fail "the window did not move while the run waited (still at $win_x,$win_y)"
if xdotool search --onlyvisible --name '^Bolvexa_create$' >/dev/null 2>&1; then
    fail "the run had already ended when the window was moved; the looks above tell nothing"
fi

# The error display at the bound.
wait_window '^Bolvexa_create$' "$password_dialog" || give_up "no error display"
error_box=$window
((SECONDS - started >= 9)) || fail "the error display came after $((SECONDS - started)) s, before the bound"
check_centred "error display" "$error_box"

# The table is free again; the click on the drop button during the run has started nothing.
end_holder
activate "$error_box" || give_up "the window $error_box did not become the active window"
xdotool key Return
gone "$error_box" || fail "the error display did not close"
sleep 2
if xdotool search --onlyvisible --name '^Bolvexa_create$' >/dev/null 2>&1; then
    fail "a message came after the error display: the click on the drop button during the run was acted on"
fi
[[ $(tables_of_bolvexa) == "$installed" ]] ||
    fail "the installation changed: $(tables_of_bolvexa) tables of bolvexa instead of $installed"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended after the error display"
finish_test
