#!/usr/bin/env bash
# Installs what is missing, builds the tool, makes sure the local MariaDB server answers and opens the window.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing
build "$root/build" Bolvexa_Create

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

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No desktop to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "The tool is built: $root/build/app/Bolvexa_Create" >&2
    exit 1
fi
exec "$root/build/app/Bolvexa_Create"
