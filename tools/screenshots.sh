#!/usr/bin/env bash
# shellcheck disable=SC2034,SC2154 # work, app, socket, window and app_pid are shared with bench/lib.sh
# Makes the README's pictures again from the real program: the splash window, and the main window with every
# progress label set behind the completion message. Runs the program under a display and against a database server
# of its own, both in a temporary folder (the benchmark's helpers, with their bounded waits); the machine's own
# server is not touched.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=../bench/lib.sh
source "$root/bench/lib.sh"

install_missing xvfb xdotool imagemagick x11-utils
build "$root/build" Bolvexa_Create

work=$(mktemp -d)
app=$root/build/app/Bolvexa_Create
cleanup() {
    end_app
    stop_display
    stop_server
    rm -rf "$work"
}
trap cleanup EXIT

start_server
start_display
launch "$socket"

wait_window 'Betöltés'
splash=$window
sleep 0.5
import -window "$splash" "$root/docs/splash.png"

wait_window 'Kelvarin'
main=$window
sleep 0.3
# The focus starts on "Létrehoz": Enter starts the run and the password dialog asks twice.
xdotool windowfocus --sync "$main" key Return
sleep 0.5
xdotool type --delay 20 'demo-jelszo'
xdotool key Tab
xdotool type --delay 20 'demo-jelszo'
xdotool key Return

# The completion message (the password dialog, of the same title, has gone by then): moved beside the main window
# so that both can be seen.
sleep 1
wait_window '^Bolvexa_create$'
message=$window
eval "$(xdotool getwindowgeometry --shell "$main")"
mainX=$X mainY=$Y mainW=$WIDTH mainH=$HEIGHT
xdotool windowmove "$message" $((mainX + mainW + 12)) "$mainY"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$message")"
right=$((X + WIDTH + 8))
bottom=$((mainY + mainH > Y + HEIGHT ? mainY + mainH : Y + HEIGHT))
import -window root -crop "$((right - mainX + 8))x$((bottom - mainY + 16))+$((mainX - 8))+$((mainY - 8))" +repage \
    "$root/docs/main-window.png"

xdotool windowfocus --sync "$message" key Return
timeout 30 tail --pid="$app_pid" -f /dev/null
app_pid=''
echo "Made docs/splash.png and docs/main-window.png"
