#!/usr/bin/env bash
# The real program against a database server of its own, on a desktop with a window manager: the hint of
# "Létrehoz" comes up only after the pointer has rested on it (and "Adatbásis törlése" has none), the drop action's
# message has a dialog frame and stands in the middle of the screen, its close button dismisses it, and Alt+F4 on
# the main window ends the program. The window's X11 class is the one the menu entry names (StartupWMClass).
# Usage: session.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"

app=$1
start_test
start_server || give_up "the database server did not start"
launch "$socket"

wait_window 'Kelvarin Számitástechnika' || give_up "no main window"
main=$window
activate "$main" || give_up "the window $main did not become the active window"

# X11 desktops find the window's menu entry by its class, which the entry names as StartupWMClass.
entry_class=$(sed -n 's/^StartupWMClass=//p' "$(dirname "${BASH_SOURCE[0]}")/../../packaging/hu.bolvexa.Create.desktop")
window_class=$(xprop -id "$main" WM_CLASS | sed 's/^[^=]*= //; s/^"[^"]*", "//; s/"$//')
[[ -n $entry_class && $window_class == "$entry_class" ]] ||
    fail "the window's class '$window_class' is not the menu entry's StartupWMClass '$entry_class'"

# Hints: the pointer rests on "Adatbásis törlése" (272, 72; 99 x 25), then on "Létrehoz" (72, 72; 75 x 25).
xdotool mousemove --window "$main" 320 84
sleep 1.5
(($(count_hints) == 0)) || fail "a hint came up over \"Adatbásis törlése\", which has none"
xdotool mousemove --window "$main" 20 30
sleep 0.3
moved=${EPOCHREALTIME/[.,]/}
xdotool mousemove --window "$main" 110 84
hints=$(count_hints)
looked=${EPOCHREALTIME/[.,]/}
# Only a look taken well within the delay can tell; on a busy machine it may come too late to count.
if ((looked - moved < 300000 && hints != 0)); then
    fail "the hint of \"Létrehoz\" was there $(((looked - moved) / 1000)) ms after the pointer arrived"
fi
for _ in $(seq 1 50); do
    hints=$(count_hints)
    ((hints == 0)) || break
    sleep 0.1
done
((hints == 1)) || fail "the hint of \"Létrehoz\" did not come up while the pointer rested on it ($hints hints)"

# "Adatbásis törlése": the drop action's message.
xdotool mousemove --window "$main" 320 84 click 1
wait_window '^Bolvexa_create$' || give_up "no message after the drop action"
message=$window
check_dialog_frame "custom message box" "$message"
check_centred "custom message box" "$message"
close_window close-button "$message"
gone "$message" || give_up "the custom message box did not close through its close button"
kill -0 "$app_pid" 2>/dev/null || give_up "the program ended when the message was dismissed"

close_window alt-f4 "$main"
if program_ends; then
    ((app_status == 0)) || fail "the program ended with status $app_status"
else
    fail "the program did not end on Alt+F4 in the main window"
fi
finish_test
