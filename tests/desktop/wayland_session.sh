#!/usr/bin/env bash
# The real program as a native Wayland client under weston, against a database server of its own, driven at the
# keyboard as a user would: "Létrehoz" (it has the focus), the account password typed twice, Enter on the completion
# message, after which the program ends. The account then logs in with the typed password, so the keys did reach the
# fields; yet neither the program's Wayland log nor weston's (which holds what the input method was told) holds the
# password, although the text input was active on the fields. Every window names the menu entry as its app_id.
# Usage: wayland_session.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"

app=$1
password=Wl-titok-4821
work=$(mktemp -d)
trap cleanup EXIT
# A program built with the sanitizers checks for leaks at its end; the Wayland libraries' own are known by full stacks.
suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/leaks.supp
LSAN_OPTIONS="suppressions=$suppressions:fast_unwind_on_malloc=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
start_wayland_desktop || give_up "weston did not start"
start_server || give_up "the database server did not start"
launch "$socket" env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS

wait_wayland_focus 'Kelvarin Számitástechnika' || give_up "the main window did not get the keyboard"
main=$window
xdotool key Return
wait_wayland_focus '^Bolvexa_create$' "$main" || give_up "no password dialog after Enter on \"Létrehoz\""
dialog=$window
xdotool type --delay 40 "$password"
xdotool key Tab
xdotool type --delay 40 "$password"
xdotool key Return
wait_wayland_focus '^Bolvexa_create$' "$dialog" || give_up "no message after the password was given"
xdotool key Return

# The program ends once the message is dismissed. A Qt 6.4 Wayland client now and then hangs in its teardown after it
# has left its event loop (the display's destructor waits for Qt's Wayland event thread, which waits in the Wayland
# library): that is told apart by the log, which then already holds the teardown's requests (the shell's global
# destroyed) and no window, and is ended without counting as a failure. A program that still shows a window, or has
# not begun its teardown, fails.
if program_ends; then
    ((app_status == 0)) || fail "the program ended with status $app_status"
elif grep -q ' -> xdg_wm_base[@#][0-9]*\.destroy()' "$work/app.log" &&
    ! wayland_windows | grep -q ' open \| focused '; then
    echo "NOTE: the program hung in Qt's Wayland teardown after leaving its event loop; ended by the test." >&2
    end_app
else
    fail "the program did not end after the completion message"
    wayland_windows >&2
fi

tables=$(admin -N -e "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'bolvexa'")
[[ $tables == 12 ]] || fail "the run left $tables tables instead of 12"
admin -u bolvexa -p"$password" -N -e 'SELECT 1' >/dev/null 2>&1 ||
    fail "the account does not log in with the password typed at the keyboard"

# The text input was on for the password fields, so the input method could have been told what they hold.
grep -q -E ' -> zwp_text_input_v[0-9]+[@#][0-9]*\.(activate|enable)\(' "$work/app.log" ||
    fail "the program never activated the text input: the log cannot tell whether the password would have leaked"
grep -q -E ' -> zwp_text_input_v[0-9]+[@#][0-9]*\.set_surrounding_text\(' "$work/app.log" ||
    fail "the program never sent the text around the cursor: the log cannot tell what it would have held"
for log in app.log weston.log; do
    if grep -qF "${password:3:5}" "$work/$log"; then
        fail "the password is in $log:"
        grep -F "${password:3:5}" "$work/$log" | head -n 5 >&2
    fi
done

# The app_id of every window is the menu entry's name.
toplevels=$(wayland_windows | wc -l)
app_ids=$(grep -c ' -> xdg_toplevel[@#][0-9]*\.set_app_id("hu\.bolvexa\.Create")' "$work/app.log" || true)
others=$(grep ' -> xdg_toplevel[@#][0-9]*\.set_app_id(' "$work/app.log" | grep -v '"hu\.bolvexa\.Create"' || true)
((toplevels >= 4)) || fail "only $toplevels windows were seen (splash, main window, password dialog, message)"
((app_ids == toplevels)) || fail "$app_ids of $toplevels windows gave the app_id hu.bolvexa.Create"
[[ -z $others ]] || fail "a window gave another app_id: $others"
finish_test
