#!/usr/bin/env bash
# The real program on a desktop with a window manager, on a machine where a service that starts the distribution's
# server is installed (a systemd unit, or an init script that may be run), pointed at a server of the test's own that
# is stopped: instead of the start-up dialog, the stopped-server dialog
# (the program's title, a dialog frame, the middle of the screen) says so. „Újra” (Enter) while the server is still
# stopped shows it again; once the server runs again, „Újra” opens the main window. Started again with the server
# stopped, Esc in the dialog ends the program.
# Usage: stopped_server.sh PROGRAM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"

app=$1
main_title='Kelvarin Számitástechnika'
dialog_title='^Bolvexa_create$'
installed=
for service in /{etc,usr/lib,lib}/systemd/system/{mariadb,mysql}.service /etc/init.d/{mariadb,mysql}; do
    if [[ ($service == *.service && -f $service) || -x $service ]]; then
        installed=$service
    fi
done
if [[ -z $installed ]]; then
    echo "No service of the distribution's server is installed here, so there is no stopped server to meet." >&2
    exit 77
fi
start_test
start_server || give_up "the database server did not start"
stop_server
launch "$socket"

wait_window "$dialog_title" || give_up "no stopped-server dialog"
stopped=$window
check_dialog_frame "stopped-server dialog" "$stopped"
check_centred "stopped-server dialog" "$stopped"
if xdotool search --onlyvisible --name '^Confirm$' >/dev/null 2>&1; then
    fail "the start-up dialog came although the server is installed"
fi

# „Újra” is the default button: Enter presses it. The server is still stopped: the dialog comes again.
timeout 5 xdotool windowactivate --sync "$stopped" || true
xdotool key Return
gone "$stopped" || give_up "the stopped-server dialog did not close on Enter"
wait_window "$dialog_title" "$stopped" || give_up "no stopped-server dialog after Újra while the server is stopped"
again=$window
check_centred "stopped-server dialog shown again" "$again"

# The administrator starts the server; „Újra” now opens the main window.
start_server || give_up "the database server did not start again"
timeout 5 xdotool windowactivate --sync "$again" || true
xdotool key Return
gone "$again" || give_up "the stopped-server dialog did not close on Enter"
wait_window "$main_title" || give_up "no main window after Újra with the server running"
main=$window
close_window alt-f4 "$main"
if program_ends; then
    ((app_status == 0)) || fail "the program ended with status $app_status"
else
    fail "the program did not end when its main window was closed"
fi

# Started again with the server stopped: Esc answers as „Kilépés” does, and the program ends.
stop_server
launch "$socket"
wait_window "$dialog_title" || give_up "no stopped-server dialog at the second start"
timeout 5 xdotool windowactivate --sync "$window" || true
xdotool key Escape
if program_ends; then
    ((app_status == 0)) || fail "the program ended with status $app_status after Esc"
else
    fail "Esc in the stopped-server dialog did not end the program"
fi
if xdotool search --onlyvisible --name "$main_title" >/dev/null 2>&1; then
    fail "a main window opened after Esc"
fi
finish_test
