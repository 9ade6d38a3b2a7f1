#!/usr/bin/env bash
# Installs what is missing and builds both programs. With a desktop, makes sure the local MariaDB server answers
# and opens the window; without one, says where the command-line tool is and how to use it, and ends with status 0.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Asked first, before the build: a machine without a desktop gets the command-line tool and nothing else, and is
# told so before it waits for the build.
desktop=1
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    desktop=0
    echo "No desktop to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set): no window will open and no"
    echo "server will be started. Building the programs; the command-line tool does the window's work."
fi

install_missing
build "$root/build" bolvexa-create-cli
cmake --build "$root/build" -j"$(nproc)" --target Bolvexa_Create
cli=$root/build/cli/bolvexa-create-cli

if ((!desktop)); then
    cat <<TEXT
Both programs are built; no window was opened and no server was started. Without a window:

  $cli create     # asks for the password of bolvexa@localhost twice
  $cli verify     # checks what the create run made
  $cli --help     # every command

It connects to the local MariaDB server, which must be running (as root: service mariadb start).
TEXT
    exit 0
fi

answers() { mariadb --no-defaults --protocol=socket -e 'SELECT 1' >/dev/null 2>&1; }
if ! answers; then
    echo "Starting the local MariaDB server"
    service mariadb start
    for _ in $(seq 1 60); do
        answers && break
        sleep 0.5
    done
    answers || { echo "The local MariaDB server does not answer." >&2; exit 1; }
fi

exec "$root/build/app/Bolvexa_Create"
