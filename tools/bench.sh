#!/usr/bin/env bash
# shellcheck disable=SC2034,SC2154 # app, socket and the measured times are shared with bench/lib.sh
# Installs what is missing, builds the tool in Release (build-release/) and measures it on a database server and a
# display of the benchmark's own, in a temporary folder that is removed at the end:
#   - the create run through the provisioning library against the mariadb command-line client sending the same
#     statements, alternated round by round;
#   - the start-up: launch to the main window, and launch to the start-up error dialog with no server;
#   - the peak resident memory of a whole session driven as a user would;
#   - the look at an earlier installation's records, and the peak memory of create, verify and the window, on an
#     installation with only its demo rows and on one with a million rows in two of its tables;
#   - the longest time the window's event loop went without running during a create run, and during a create run
#     that waits out the lock wait for a table another session holds.
# Prints a table. Rounds: BENCH_ROUNDS (create run, 25), BENCH_STARTUP_ROUNDS (7 of each), BENCH_SESSIONS (3),
# BENCH_WINDOW_ROUNDS (the window's create runs, 10). With BOLVEXA_TEST_SERVER=mysql the create run is measured on a
# MySQL server from the root tools/mysql_root.sh makes (BOLVEXA_MYSQL_ROOT), against MySQL's mysql client, and the
# rest is left out.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=../bench/lib.sh
source "$root/bench/lib.sh"
export PATH="$PATH:/usr/sbin:/usr/local/sbin"

rounds=${BENCH_ROUNDS:-25}
startup_rounds=${BENCH_STARTUP_ROUNDS:-7}
sessions=${BENCH_SESSIONS:-3}
window_rounds=${BENCH_WINDOW_ROUNDS:-10}
password=Bench1234
main_title="^ {26}Kelvarin Számitástechnika\$"
# With no server answering: the start-up dialog, or, where the distribution's server is installed, the stopped-server
# dialog, which comes at the same moment.
error_title='^(Confirm|Bolvexa_create)$'
message_title='^Bolvexa_create$' # the password dialog and the message boxes
build=$root/build-release

install_missing xvfb xdotool x11-utils imagemagick time

echo "Building in Release: $build (log: $build/bench-build.log)"
mkdir -p "$build"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBOLVEXA_WERROR=ON -DBOLVEXA_TESTS=OFF \
    -DBOLVEXA_BENCH=ON && cmake --build "$build" -j"$(nproc)" --target Bolvexa_Create bolvexa-create-cli bolvexa_create_bench \
    bolvexa_window_bench; } \
    >"$build/bench-build.log" 2>&1; then
    tail -n 40 "$build/bench-build.log" >&2
    exit 1
fi
app=$build/app/Bolvexa_Create
bench=$build/bench/bolvexa_create_bench
cli=$build/cli/bolvexa-create-cli
window_bench=$build/bench/bolvexa_window_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/bolvexa-bench-XXXXXX")
cleanup() {
    local status=$?
    if ((status != 0)) && [[ -n $xvfb_pid ]]; then
        import -window root "$build/bench-failure.png" 2>/dev/null &&
            echo "Screen at the failure: $build/bench-failure.png" >&2
    fi
    end_app
    stop_display
    stop_server
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# median WORDS... and range WORDS...: of numbers given as words, any number of them to an argument.
median() {
    local values
    read -ra values <<<"$*"
    printf '%s\n' "${values[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
range() {
    local values
    read -ra values <<<"$*"
    printf '%s\n' "${values[@]}" | sort -n | awk 'NR == 1 { low = $1 } { high = $1 } END { print low "–" high }'
}
# over LIMIT WORDS...: how many of the numbers are above LIMIT.
over() {
    local limit=$1 values
    shift
    read -ra values <<<"$*"
    printf '%s\n' "${values[@]}" | awk -v limit="$limit" '$1 > limit { n++ } END { print n + 0 }'
}
# decimals N VALUE: VALUE rounded to N decimals.
decimals() {
    printf "%.${1}f" "$2"
}
# met VALUE LIMIT: yes when VALUE <= LIMIT.
met() {
    awk -v value="$1" -v limit="$2" 'BEGIN { print (value + 0 <= limit + 0) ? "yes" : "**no**" }'
}

cores=$(nproc)
memory=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
load=$(cut -d' ' -f1-3 /proc/loadavg)

if on_mysql; then
    # Only the create run is measured against MySQL: the rest times the window and the office's reads, whose
    # figures the server's kind does not change, and the big installation is made with MariaDB's sequence tables.
    echo "Starting the benchmark's MySQL server in $work"
    start_server
    client_name=mysql
    client=("$mysql_root/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2" --library-path
        "$mysql_root/usr/lib/x86_64-linux-gnu:$mysql_root/lib/x86_64-linux-gnu" "$mysql_root/usr/bin/mysql"
        --no-defaults --character-sets-dir="$mysql_root/usr/share/mysql/charsets" --default-character-set=cp1250
        -uroot)
else
    echo "Starting the benchmark's database server and display in $work"
    start_server
    start_display
    client_name=mariadb
    client=("$(command -v mariadb)" --no-defaults --default-character-set=cp1250)
fi

# --- Create run --------------------------------------------------------------------------------------------------
echo "Create run: $rounds rounds of the tool and of the $client_name client, alternated"
# The client reads the statements from a script, as mariadb --no-defaults --default-character-set=cp1250 -S SOCKET
# (or MySQL's mysql), and once more with --binary-mode: without it the client ends lines with LF alone and makes each
# USE itself (with SELECT DATABASE() and a change of database); with it, the server receives the tool's bytes.
MYSQL_UNIX_PORT=$socket "$bench" script "$work/create.sql"
if ! MYSQL_UNIX_PORT=$socket "$bench" compare "$rounds" "$work/create.sql" "$work" \
    client "${client[@]}" -S "$socket" -- \
    client_binary "${client[@]}" --binary-mode -S "$socket" >"$work/create.txt"; then
    cat "$work/runs.err" >&2 2>/dev/null || true
    exit 1
fi
create() { awk -F= -v key="create_run.$1" '$1 == key { print $2 }' "$work/create.txt"; }
ms() { decimals 1 "$(create "$1")"; }
tool_ratio=$(decimals 3 "$(create client.ratio)")
binary_ratio=$(decimals 3 "$(create client_binary.ratio)")

if on_mysql; then
    version=$(admin -N -e 'SELECT VERSION()')
    {
        cat <<EOF

Machine: $cores cores, $memory memory, $cpu; load average at the start: $load
Command: BOLVEXA_TEST_SERVER=mysql bash tools/bench.sh (Release build in build-release/; MySQL $version)

| Measurement | Result | Goal | Met |
|---|---|---|---|
| Create run on MySQL, tool (\`bolvexa_create_bench run\`), median of $(create rounds) | $(ms tool.median_ms) ms | | |
| Create run on MySQL, \`mysql\` client, median of $(create rounds) | $(ms client.median_ms) ms | | |
| Create run on MySQL, tool / client, median of the pairwise ratios | $tool_ratio | ≤ 1.10 | $(met "$tool_ratio" 1.10) |
| Create run on MySQL, \`mysql --binary-mode\` client, median of $(create rounds) | $(ms client_binary.median_ms) ms | | |
| Create run on MySQL, tool / \`--binary-mode\` client, median of the pairwise ratios | $binary_ratio | ≤ 1.10 | $(met "$binary_ratio" 1.10) |

- Fastest runs: $(ms tool.min_ms), $(ms client.min_ms) and $(ms client_binary.min_ms) ms. What the server's general
  log received: from the tool $(create tool.statements) statements; from the client $(create client.statements), of
  them $(create client.own) its own (its version comment at the start, the current database after each USE), the
  others the same texts: $(create client.same_text); from the --binary-mode client
  $(create client_binary.statements), $(create client_binary.own) its own, $(create client_binary.same_bytes) of the
  others byte for byte the tool's. MySQL logs the account statements with <secret> for the password, on every side;
  the client's script carries the password there.
EOF
    } | tee "$build/bench-results-mysql.md"
    exit 0
fi

# --- Start-up ----------------------------------------------------------------------------------------------------
echo "Start-up: $startup_rounds rounds with the server, $startup_rounds without"
# Per kind of start (main, error): launch to the window, launch to the splash, the splash's time on screen, and the
# program's own part: launch to the window less the splash's time on screen.
declare -A total=() splash_mapped=() splash_shown=() own=()
for kind in main error; do
    if [[ $kind == main ]]; then
        target=("$socket" "$main_title")
    else
        target=("$work/no-server.sock" "$error_title")
    fi
    for _ in $(seq 1 "$startup_rounds"); do
        startup_round "${target[@]}"
        total[$kind]+=" $startup_ms"
        splash_mapped[$kind]+=" $splash_mapped_ms"
        splash_shown[$kind]+=" $splash_shown_ms"
        own[$kind]+=" $((startup_ms - splash_shown_ms))"
    done
done

# --- Memory ------------------------------------------------------------------------------------------------------
echo "Memory: $sessions whole sessions under /usr/bin/time -v"
peaks=()
for _ in $(seq 1 "$sessions"); do
    session "$password"
    peaks+=("$peak_kib")
done
peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n 1)
peak_mb=$(awk -v kib="$peak" 'BEGIN { printf "%.1f", kib * 1024 / 1e6 }')
peak_mib=$(awk -v kib="$peak" 'BEGIN { printf "%.1f", kib / 1024 }')

# --- A big installation -----------------------------------------------------------------------------------------
echo "Big installation: the look, and the peak memory of create, verify and the window, without and with a million rows"
big_rows=${BENCH_BIG_ROWS:-1000000}
# An installation with its demo rows only, made by the tool.
demo_installation() {
    admin -e 'DROP DATABASE IF EXISTS bolvexa'
    printf '%s\n' "$password" | MYSQL_UNIX_PORT=$socket "$cli" create >/dev/null 2>&1
}
# The big tables kept aside in big_copy are put back into bolvexa in the place of the new demo tables (instantly).
restore_big() {
    local copy
    copy=$(admin -N -e "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'bolvexa\\_mentes\\_%' ORDER BY 1 DESC LIMIT 1")
    admin -e "DROP TABLE bolvexa.cikk, bolvexa.szlasor;
              RENAME TABLE \`$copy\`.cikk TO bolvexa.cikk, \`$copy\`.szlasor TO bolvexa.szlasor;
              DROP DATABASE \`$copy\`"
}
# peak_of COMMAND...: the peak resident memory of the command, in MB.
peak_of() {
    /usr/bin/time -v -o "$work/command.time" "$@" >/dev/null 2>&1 || true
    awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 * 1024 / 1e6 }' "$work/command.time"
}
declare -A look_ms=() look_rows=() create_mb=() verify_mb=() window_mb=()
for size in demo big; do
    demo_installation
    if [[ $size == big ]]; then
        # A million articles (MyISAM, as the run makes it) and a million invoice lines in an InnoDB table, the kind
        # that counts its rows one by one.
        admin bolvexa -e "INSERT INTO bolvexa.cikk (cKod, cMegn, cEar) SELECT seq % 100000, CONCAT('cikk ', seq), seq / 100
                  FROM seq_2_to_$((big_rows + 1));
                  ALTER TABLE bolvexa.szlasor ENGINE=InnoDB;
                  INSERT INTO bolvexa.szlasor (sBszam, sMegn, sMenny) SELECT seq % 1000000, CONCAT('sor ', seq), 1
                  FROM seq_1_to_$big_rows"
    fi
    MYSQL_UNIX_PORT=$socket "$bench" look 5 >"$work/look.txt"
    look_ms[$size]=$(decimals 1 "$(awk -F= '$1 == "look_ms" { print $2 }' "$work/look.txt")")
    look_rows[$size]=$(awk -F= '$1 == "look_rows" { print $2 }' "$work/look.txt")
    verify_mb[$size]=$(MYSQL_UNIX_PORT=$socket peak_of "$cli" verify)
    create_mb[$size]=$(printf '%s\n' "$password" | MYSQL_UNIX_PORT=$socket peak_of "$cli" create --replace-data)
    if [[ $size == big ]]; then
        restore_big
        session "$password" ask
        restore_big
    else
        session "$password" keep
    fi
    window_mb[$size]=$(awk -v kib="$peak_kib" 'BEGIN { printf "%.1f", kib * 1024 / 1e6 }')
done
big_peak=$(printf '%s\n' "${create_mb[big]}" "${verify_mb[big]}" "${window_mb[big]}" | sort -n | tail -n 1)

# --- The office while the tool waits for a held table ------------------------------------------------------------
echo "Office: reads of a table nobody holds while the drop waits its bound for a held one"
demo_installation
MYSQL_UNIX_PORT=$socket "$bench" office >"$work/office.txt"
office() { awk -F= -v key="office_$1" '$1 == key { print $2 }' "$work/office.txt"; }
office_max=$(decimals 0 "$(office max_ms)")

# --- The office while the drop and the restore move many of its tables ------------------------------------------
echo "Office: reads of a moved table while the drop and the restore move the catalogue, 100 and 2000 tables"
for count in 0 88 1988; do
    demo_installation
    MYSQL_UNIX_PORT=$socket "$bench" tables "$count" >"$work/tables-$count.txt"
    admin -e 'DROP DATABASE IF EXISTS bolvexa'
    for copy in $(admin -N -e "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'bolvexa\\_%'"); do
        admin -e "DROP DATABASE \`$copy\`"
    done
done
moved() { awk -F= -v key="tables_$2" '$1 == key { print $2 }' "$work/tables-$1.txt"; }
moved_row() {
    if [[ $(moved "$1" refused) == 1 ]]; then
        echo "refused at once, nothing moved"
    else
        echo "$(decimals 0 "$(moved "$1" drop_max_ms)") / $(decimals 0 "$(moved "$1" restore_max_ms)") ms"
    fi
}

# --- The window's event loop during an action -------------------------------------------------------------------
echo "Window: the event loop during $window_rounds create runs and during a 10 s wait for a held table"
admin -e 'DROP DATABASE IF EXISTS bolvexa'
QT_QPA_PLATFORM=xcb MYSQL_UNIX_PORT=$socket "$window_bench" create "$window_rounds" >"$work/window.txt" 2>>"$work/window.err"
QT_QPA_PLATFORM=xcb MYSQL_UNIX_PORT=$socket "$window_bench" held >>"$work/window.txt" 2>>"$work/window.err" ||
    { cat "$work/window.err" >&2; exit 1; }
window() { awk -F= -v key="window.$1" '$1 == key { print $2 }' "$work/window.txt"; }
window_create_worst=$(window create.max_gap_ms | tr ' ' '\n' | sort -n | tail -n 1)
window_held=$(window held.max_gap_ms)

# --- Table -------------------------------------------------------------------------------------------------------
main_median=$(median "${total[main]}")
error_median=$(median "${total[error]}")
main_own=$(median "${own[main]}")
error_own=$(median "${own[error]}")
{
    cat <<EOF

Machine: $cores cores, $memory memory, $cpu; load average at the start: $load
Command: bash tools/bench.sh (Release build in build-release/)

| Measurement | Result | Goal | Met |
|---|---|---|---|
| Create run, tool (\`bolvexa_create_bench run\`), median of $(create rounds) | $(ms tool.median_ms) ms | | |
| Create run, \`mariadb\` client, median of $(create rounds) | $(ms client.median_ms) ms | | |
| Create run, tool / client, median of the pairwise ratios | $tool_ratio | ≤ 1.10 | $(met "$tool_ratio" 1.10) |
| Create run, \`mariadb --binary-mode\` client, median of $(create rounds) | $(ms client_binary.median_ms) ms | | |
| Create run, tool / \`--binary-mode\` client, median of the pairwise ratios | $binary_ratio | ≤ 1.10 | $(met "$binary_ratio" 1.10) |
| Start-up, launch to main window mapped, median of $startup_rounds (range) | $main_median ms ($(range "${total[main]}")) | ≤ 3150 ms | $(met "$main_median" 3150) |
| … of which the splash on screen, median (range) | $(median "${splash_shown[main]}") ms ($(range "${splash_shown[main]}")) | | |
| … the rest (launch to main window less the splash's time on screen), median | $main_own ms | ≤ 150 ms | $(met "$main_own" 150) |
| Start-up, launch to error dialog mapped (no server), median of $startup_rounds (range) | $error_median ms ($(range "${total[error]}")) | ≤ 3150 ms | $(met "$error_median" 3150) |
| … of which the splash on screen, median (range) | $(median "${splash_shown[error]}") ms ($(range "${splash_shown[error]}")) | | |
| … the rest (launch to error dialog less the splash's time on screen), median | $error_own ms | ≤ 150 ms | $(met "$error_own" 150) |
| Peak resident memory of a whole session, highest of $sessions | $peak_mb MB ($peak_mib MiB) | ≤ 40 MB | $(met "$peak_mb" 40) |
| Look at earlier records, demo rows only, median of 5 | ${look_ms[demo]} ms | | |
| Look at earlier records, $big_rows more rows in each of two tables, median of 5 | ${look_ms[big]} ms | | |
| Peak resident memory, demo rows only: create / verify / window | ${create_mb[demo]} / ${verify_mb[demo]} / ${window_mb[demo]} MB | | |
| Peak resident memory, $big_rows more rows in each of two tables: create / verify / window | ${create_mb[big]} / ${verify_mb[big]} / ${window_mb[big]} MB | ≤ 60 MB | $(met "$big_peak" 60) |
| Window's event loop, longest time without running during a create run, worst of $window_rounds (median) | $window_create_worst ms ($(median "$(window create.max_gap_ms)") ms) | ≤ 50 ms | $(met "$window_create_worst" 50) |
| Window's event loop, longest time without running during a 10 s wait for a held table | $window_held ms | ≤ 50 ms | $(met "$window_held" 50) |
| Office's read of a table nobody holds while the drop waits 10 s for a held one, longest of $(office reads) | $office_max ms | ≤ 1500 ms | $(met "$office_max" 1500) |
| Office's longest read of a moved table during the drop / the restore, the catalogue's 12 tables | $(moved_row 0) | | |
| … with 88 tables of the office's besides (100, the most one move takes) | $(moved_row 88) | | |
| … with 1988 tables of the office's besides (2000) | $(moved_row 1988) | | |

- Create run: a process per run on every side, so each time holds process start, loading the client library,
  connecting and every statement of the run (session set-up, look at the server's kind, run lock, look at earlier
  records, plan, check of the installation and the account's look at itself; the client's script holds those the
  tool sent); the application database is dropped before every run, and the sides take
  turns (tool, client, --binary-mode client). Fastest runs: $(ms tool.min_ms), $(ms client.min_ms) and
  $(ms client_binary.min_ms) ms.
- What the server's general log received: from the tool $(create tool.statements) statements; from the client
  $(create client.statements), the same texts: $(create client.same_text) (it ends lines with LF alone and makes each
  USE itself, with SELECT DATABASE() and a change of database); from the --binary-mode client
  $(create client_binary.statements), $(create client_binary.same_bytes) of them byte for byte the tool's.
- Start-up, each run, launch to the window (ms):${total[main]} (main window);${total[error]} (error dialog); over
  3150 ms: $(over 3150 "${total[main]}") and $(over 3150 "${total[error]}") of $startup_rounds.
  Launch to the splash mapped, median: $(median "${splash_mapped[main]}") ms and $(median "${splash_mapped[error]}") ms.
- Memory, peak resident set size of each session (KiB): ${peaks[*]}.
- Big installation: \`cikk\` (MyISAM) and \`szlasor\` (made InnoDB) with $big_rows rows each besides the demo rows;
  the look found ${look_rows[big]} rows of the application's own ("+": more than that, where the engine does not
  keep its row count). Create (\`--replace-data\`) and the window's session (question answered "Igen") keep them
  in a copy; verify reads only.
- Window: the real main window on the benchmark's display, a timer of 1 ms on its event loop, from the password
  given until the action has shown its message; each create run's longest gap (ms): $(window create.max_gap_ms),
  the runs took $(window create.action_ms) ms; the held-table run took $(window held.action_ms) ms.
- Office: another session holds \`vevo\` in an open transaction; the drop tries with a lock wait of one second at a
  time until its bound and gave up after $(decimals 0 "$(office drop_ms)") ms; meanwhile the office read \`cikk\`
  (locked by each try before it meets \`vevo\`) $(office reads) times.
EOF
} | tee "$build/bench-results.md"
