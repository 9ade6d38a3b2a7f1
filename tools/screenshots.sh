#!/usr/bin/env bash
# Makes the README's pictures again from the real program: the splash window, and the main window with every
# progress label set behind the completion message. Runs the program under Xvfb against a throwaway database server
# in a temporary folder; the machine's own server is not touched.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing xvfb xdotool imagemagick x11-utils
build "$root/build" Bolvexa_Create

work=$(mktemp -d)
server=""
display=""
cleanup() {
    [[ -n "$display" ]] && kill "$display" 2>/dev/null || true
    [[ -n "$server" ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/tmp"
mariadb-install-db --no-defaults --datadir="$work/data" --tmpdir="$work/tmp" --user=root \
    --auth-root-authentication-method=socket >"$work/install.log" 2>&1
mariadbd --no-defaults --datadir="$work/data" --tmpdir="$work/tmp" --socket="$work/sock" --skip-networking \
    --user=root --pid-file="$work/pid" --log-error="$work/error.log" &
server=$!
until mariadb --no-defaults --socket="$work/sock" -e 'SELECT 1' >/dev/null 2>&1; do sleep 0.1; done
export MYSQL_UNIX_PORT="$work/sock"

screen=99
while [[ -e /tmp/.X11-unix/X$screen ]]; do screen=$((screen + 1)); done
Xvfb ":$screen" -screen 0 1024x768x24 -nolisten tcp &
display=$!
export DISPLAY=":$screen"
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done

"$root/build/app/Bolvexa_Create" &
program=$!

splash=$(xdotool search --sync --onlyvisible --name 'Betöltés')
sleep 0.5
import -window "$splash" "$root/docs/splash.png"

main=$(xdotool search --sync --onlyvisible --name 'Kelvarin')
sleep 0.3
# The focus starts on "Létrehoz": Enter starts the run and the password dialog asks twice.
xdotool windowfocus --sync "$main" key Return
sleep 0.5
xdotool type --delay 20 'demo-jelszo'
xdotool key Tab
xdotool type --delay 20 'demo-jelszo'
xdotool key Return

# The completion message: moved beside the main window so that both can be seen.
for _ in $(seq 1 100); do
    message=$(xdotool search --onlyvisible --name '^Bolvexa_create$' 2>/dev/null | tail -n 1 || true)
    [[ -n "$message" ]] && break
    sleep 0.1
done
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
wait "$program"
echo "Made docs/splash.png and docs/main-window.png"
