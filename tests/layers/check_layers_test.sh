#!/bin/bash
# The layer check against a copy of the sources: it passes on the sources as they are, and names the file and line
# of each include planted against the order, one case at a time, whatever the include's spelling.
# Usage: bash check_layers_test.sh CHECKOUT
set -euo pipefail
checkout=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

copy() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree/tools"
    cp -r "$checkout"/{app,cli,helper,provisioning} "$work/tree/"
    cp "$checkout/tools/check_layers.sh" "$work/tree/tools/"
}

failures=0
copy
if ! out=$(bash "$work/tree/tools/check_layers.sh" "$work/tree"); then
    echo "FAIL: the sources as they are: $out"
    failures=$((failures + 1))
fi

# file | line planted after the file's first include | what the check must say
cases=(
    'provisioning/bytes/secret.cpp|#include "provisioning/actions/create_run.h"|includes "provisioning/actions/create_run.h": actions stands above bytes'
    'provisioning/connection/connection.h|#include "provisioning/guards/server_kind.h"|includes "provisioning/guards/server_kind.h": guards stands above connection'
    'provisioning/texts/sql_text.cpp|#include "app/main_window.h"|includes "app/main_window.h": the library includes nothing of the programs or the tests'
    'provisioning/guards/run_lock.cpp|#include <QString>|includes <QString>: the library holds no Qt'
    'provisioning/move/table_moves.cpp|#include "provisioning/table_moves.h"|includes "provisioning/table_moves.h", which stands in no layer'
    'app/main_window.cpp|#include "provisioning/move/table_moves.h"|includes "provisioning/move/table_moves.h", which is not of what app/ may use of the library'
    'cli/commands.cpp|#include "provisioning/guards/short_lock_waits.h"|includes "provisioning/guards/short_lock_waits.h", which is not of what cli/ may use of the library'
    'helper/setup_account.cpp|#include "provisioning/connection/connection.h"|includes "provisioning/connection/connection.h", which is not of what helper/ may use of the library'
    'provisioning/texts/sql_text.cpp|#include <provisioning/move/office_records.h>|includes <provisioning/move/office_records.h>: move stands above texts'
    'provisioning/texts/sql_text.cpp|#include "../move/office_records.h"|includes "../move/office_records.h" (provisioning/move/office_records.h): move stands above texts'
    'provisioning/connection/connection.cpp|#include "../../app/main_window.h"|includes "../../app/main_window.h" (app/main_window.h): the library includes nothing of the programs or the tests'
    'provisioning/guards/run_lock.cpp|#include <qstring.h>|includes <qstring.h>: the library holds no Qt'
    'app/main_window.cpp|#include "../provisioning/move/table_moves.h"|includes "../provisioning/move/table_moves.h" (provisioning/move/table_moves.h), which is not of what app/ may use of the library'
    'cli/commands.cpp|#include <provisioning/guards/short_lock_waits.h>|includes <provisioning/guards/short_lock_waits.h>, which is not of what cli/ may use of the library'
)
for case in "${cases[@]}"; do
    IFS='|' read -r file include said <<<"$case"
    copy
    first=$(grep -n -m1 '^#include' "$work/tree/$file" | cut -d: -f1)
    sed -i "${first}a $include" "$work/tree/$file"
    line=$((first + 1))
    if out=$(bash "$work/tree/tools/check_layers.sh" "$work/tree"); then
        echo "FAIL: $file: the planted $include passed the check"
        failures=$((failures + 1))
    elif ! grep -qxF "$file:$line: $said" <<<"$out"; then
        echo "FAIL: $file: the check said:"
        echo "$out"
        echo "  expected: $file:$line: $said"
        failures=$((failures + 1))
    fi
done

# A source beside the layers, not in one.
copy
echo '// stray' >"$work/tree/provisioning/stray.cpp"
if out=$(bash "$work/tree/tools/check_layers.sh" "$work/tree") ||
    ! grep -q '^provisioning/stray.cpp: stands in no layer' <<<"$out"; then
    echo "FAIL: a source beside the layers: $out"
    failures=$((failures + 1))
fi

if ((failures > 0)); then
    echo "$failures cases failed"
    exit 1
fi
echo "the check passes on the sources and names every planted include"
