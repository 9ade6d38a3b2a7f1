#!/usr/bin/env bash
# The real program started where no database server answers, on a desktop with a window manager, every window
# closed one way: WAY is alt-f4 or close-button. The splash, the start-up dialog, the password dialog and the error
# display have a dialog frame; the splash and the dialogs stand in the middle of the screen; closing the splash ends
# it early, closing the start-up dialog lets the main window open without a connection, closing the error display
# returns to it, and closing the main window ends the program.
# The machine has no server installed, as far as the program can see: inside a private mount namespace of the test,
# the services that start the distribution's server (its systemd units and init scripts) are covered by /dev/null,
# which is no service.
# Usage: startup_without_server.sh PROGRAM WAY
set -euo pipefail
services=(/{etc,usr/lib,lib}/systemd/system/{mariadb,mysql}.service /etc/init.d/{mariadb,mysql})
present=()
for service in "${services[@]}"; do
    if [[ -e $service ]]; then
        present+=("$(realpath "$service")")
    fi
done
if ((${#present[@]})); then
    if ((EUID != 0)); then
        echo "Needs root to hide the installed database server in a mount namespace." >&2
        exit 77
    fi
    if [[ -z ${BOLVEXA_PRIVATE_MOUNTS:-} ]]; then
        BOLVEXA_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
    fi
    # An alias and its unit are one file: it is covered once.
    mapfile -t present < <(printf '%s\n' "${present[@]}" | sort -u)
    for file in "${present[@]}"; do
        mount --bind /dev/null "$file"
    done
fi
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"

app=$1 way=$2
main_title='Kelvarin Számitástechnika'
message_title='^Bolvexa_create$'
start_test

# A socket path with nothing behind it: the connection fails at start.
launch "$work/no-server.sock"

if ! wait_window '^Betöltés'; then
    # Which windows the program has by now: a splash gone between two looks leaves the start-up dialog, a program
    # that never got to its splash leaves none.
    echo "The program's windows after $(((${EPOCHREALTIME/[.,]/} - launched) / 1000)) ms:" >&2
    for id in $(xdotool search --pid "$app_pid" 2>/dev/null); do
        echo "  $id '$(window_name "$id")' $(xwininfo -id "$id" 2>/dev/null | grep -o 'Map State: .*')" >&2
    done
    give_up "no splash window"
fi
splash=$window
check_dialog_frame "splash window" "$splash"
check_centred "splash window" "$splash"
# Closed early, the splash goes at once; left alone it stays three seconds from its creation, which comes after
# the launch. Only a close sent well within those three seconds can tell the two apart: on a machine so busy that
# the close could only be sent later, the comparison is left out and said so.
close_window "$way" "$splash"
sent_ms=$(((close_sent_us - launched) / 1000))
gone "$splash" || give_up "the splash window did not close"
gone_ms=$(((${EPOCHREALTIME/[.,]/} - launched) / 1000))
if ((sent_ms >= 2000)); then
    echo "The close ($way) could only be sent after $sent_ms ms: whether it ended the splash early is not told." >&2
elif ((gone_ms >= 3000)); then
    fail "the splash window stayed its three seconds although it was closed ($way) after $sent_ms ms"
fi

wait_window '^Confirm$' || give_up "no start-up dialog"
confirm=$window
check_dialog_frame "start-up dialog" "$confirm"
check_centred "start-up dialog" "$confirm"
close_window "$way" "$confirm"
gone "$confirm" || give_up "the start-up dialog did not close ($way)"

# Closing it is not Yes: the program goes on and opens the main window.
wait_window "$main_title" || give_up "no main window after the start-up dialog was closed ($way)"
main=$window
check_sizeable_frame "main window" "$main"

# "Létrehoz" has the focus: the password dialog, then the failing connection in the error display.
timeout 5 xdotool windowactivate --sync "$main" || true
xdotool key Return
wait_window "$message_title" || give_up "no password dialog"
password=$window
check_dialog_frame "password dialog" "$password"
read_geometry "$password"
size_before="${win_w}x$win_h"
# An accented password brings the note up; the dialog keeps its size.
xdotool type --delay 20 'jelszó-1'
sleep 0.3
read_geometry "$password"
[[ "${win_w}x$win_h" == "$size_before" ]] ||
    fail "the password dialog changed from $size_before to ${win_w}x$win_h while an accented password was typed"
# xdotool types a letter outside the keyboard's map by mapping a spare key for it, which a busy program may read
# before the new map: the two fields get passwords without accents, so that they surely agree.
xdotool key ctrl+a BackSpace
xdotool type --delay 20 'jelszo-1'
xdotool key Tab
xdotool type --delay 20 'jelszo-1'
xdotool key Return
# The error display has the password dialog's title: on a busy machine the closing password dialog may still be
# listed when the search begins.
wait_window "$message_title" "$password" || give_up "no error display after the connection failed"
errors=$window
[[ $(window_name "$errors") == Bolvexa_create ]] || fail "the error display's title is '$(window_name "$errors")'"
check_dialog_frame "error display" "$errors"
check_centred "error display" "$errors"
close_window "$way" "$errors"
gone "$errors" || give_up "the error display did not close ($way)"
kill -0 "$app_pid" 2>/dev/null || give_up "the program ended when the error display was closed ($way)"
xwininfo -id "$main" | grep -q 'Map State: IsViewable' || fail "the main window is gone after the error display"

close_window "$way" "$main"
if program_ends; then
    ((app_status == 0)) || fail "the program ended with status $app_status"
else
    fail "the program did not end when its main window was closed ($way)"
fi
finish_test
