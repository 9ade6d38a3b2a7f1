# shellcheck shell=bash disable=SC2034,SC2154 # variables shared with tools/bench.sh, described below
# Helpers of tools/bench.sh: a throwaway database server, a virtual display with a watcher that writes down the
# moment each window is mapped, and the window driving of the start-up and memory measurements.
#
# They share these variables with the script: work (its temporary folder), app (the program under test), socket
# and server_kind (the server's), and the ids of what they start (server_pid, xvfb_pid, watcher_pid, stamper_pid,
# app_pid), which the script's cleanup ends. Times are read from bash's EPOCHREALTIME, in microseconds, without
# starting a process.

server_pid='' xvfb_pid='' watcher_pid='' stamper_pid='' app_pid=''

# --- Database server --------------------------------------------------------------------------------------------

# The kind of server measured: MariaDB, or with BOLVEXA_TEST_SERVER=mysql Oracle's MySQL from the Debian root that
# tools/mysql_root.sh makes (BOLVEXA_MYSQL_ROOT names it, else build/mysql-root), run from the host through the root's
# own loader and libraries, as the tests run it.
mysql_root=${BOLVEXA_MYSQL_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/mysql-root}
on_mysql() {
    [[ ${BOLVEXA_TEST_SERVER:-} == mysql ]]
}
# in_mysql_root PROGRAM [ARGUMENT...]: a program of MySQL's root (a path inside it), run through the root's loader.
in_mysql_root() {
    local program=$1
    shift
    "$mysql_root/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2" \
        --library-path "$mysql_root/usr/lib/x86_64-linux-gnu:$mysql_root/lib/x86_64-linux-gnu" \
        "$mysql_root$program" "$@"
}

# A database server of the benchmark's own: data, socket and temporary files under $work/server, no TCP, none of
# the machine's option files. A MariaDB server, or, where BOLVEXA_TEST_SERVER is "mysql", Oracle's MySQL from the
# Debian root that tools/mysql_root.sh makes (BOLVEXA_MYSQL_ROOT, or build/mysql-root of the checkout), with root let
# in through the socket as Debian's package sets it up. Sets server_kind to mariadb or mysql.
start_server() {
    local dir=$work/server
    mkdir -p "$dir/tmp"
    socket=$dir/sock
    if on_mysql; then
        server_kind=mysql
        start_mysql_server "$dir"
        return
    fi
    server_kind=mariadb
    if ! mariadb-install-db --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --user=root \
        --auth-root-authentication-method=socket >"$dir/install.log" 2>&1; then
        cat "$dir/install.log" >&2
        return 1
    else
        mariadbd --no-defaults --datadir="$dir/data" --socket="$dir/sock" --tmpdir="$dir/tmp" --skip-networking \
            --user=root --pid-file="$dir/pid" --log-error="$dir/error.log" --skip-log-bin \
            --innodb-buffer-pool-size=16M --max-connections=20 >"$dir/stdout.log" 2>&1 &
    fi
    server_pid=$!
    wait_for_server "$dir"
}

# The command that runs the root's mysqld from the host through the root's own loader and libraries, which are newer
# than the host's. It is one process, the server, so that server_pid is the server's own.
mysql_server_command() {
    local root=$mysql_root
    if [[ ! -x $root/usr/sbin/mysqld ]]; then
        echo "no MySQL server in '$root': make the root with tools/mysql_root.sh" >&2
        return 1
    fi
    mysql_server=("$root/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2"
        --library-path "$root/usr/lib/x86_64-linux-gnu:$root/lib/x86_64-linux-gnu" "$root/usr/sbin/mysqld"
        --no-defaults --basedir="$root/usr" --lc-messages-dir="$root/usr/share/mysql"
        --plugin-dir="$root/usr/lib/mysql/plugin" --user=root --innodb-redo-log-capacity=8M)
}

# A data directory made by MySQL's own initialisation, whose root has an empty password until the server is up and
# root is set up through the socket. The X protocol's listener is off (it would take a port and a socket in /tmp);
# without a folder of its own for SELECT ... INTO OUTFILE, which the root lacks, MySQL does not start.
start_mysql_server() {
    local dir=$1 mysql_server
    mysql_server_command || return
    if [[ ! -d $dir/data ]] && ! "${mysql_server[@]}" --datadir="$dir/data" --tmpdir="$dir/tmp" \
        --initialize-insecure --log-error="$dir/install.log"; then
        cat "$dir/install.log" >&2
        return 1
    fi
    "${mysql_server[@]}" --datadir="$dir/data" --tmpdir="$dir/tmp" --socket="$dir/sock" --skip-networking \
        --mysqlx=OFF --secure-file-priv= --pid-file="$dir/pid" --log-error="$dir/error.log" --skip-log-bin \
        --innodb-buffer-pool-size=16M --max-connections=20 >"$dir/stdout.log" 2>&1 &
    server_pid=$!
    wait_for_server "$dir" || return
    [[ -e $dir/root-through-socket ]] && return
    admin -e "INSTALL PLUGIN auth_socket SONAME 'auth_socket.so';
        ALTER USER root@localhost IDENTIFIED WITH auth_socket" || return
    touch "$dir/root-through-socket"
}

# Waits until the server started last answers root, up to 60 s; fails when it stops first.
wait_for_server() {
    local dir=$1 _
    for _ in $(seq 1 600); do
        if admin -e 'SELECT 1' >/dev/null 2>&1; then
            return 0
        fi
        if ! kill -0 "$server_pid" 2>/dev/null; then
            server_pid=''
            cat "$dir/error.log" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "The benchmark's database server did not answer within 60 s." >&2
    return 1
}

# The command-line client as the server's administrator.
admin() {
    if on_mysql; then
        in_mysql_root /usr/bin/mysql --no-defaults --protocol=socket --socket="$socket" -uroot "$@"
    else
        mariadb --no-defaults --protocol=socket --socket="$socket" "$@"
    fi
}

# socket_account_fault LOGIN: what is wrong with the account LOGIN@localhost as the set-up helper makes it (every
# privilege, with the grant option, and a log-in through the socket alone), or nothing when it is right. MariaDB says
# it all in one grant (IDENTIFIED VIA unix_socket); MySQL names the plugin in SHOW CREATE USER and spells out every
# privilege one by one, which must be those of root, but for root's PROXY grant.
socket_account_fault() {
    local login=$1 grants wanted made
    grants=$(admin -N -e "SHOW GRANTS FOR '$login'@localhost" 2>&1)
    if [[ $server_kind == mysql ]]; then
        made=$(admin -N -e "SHOW CREATE USER '$login'@localhost" 2>&1)
        [[ $made == "CREATE USER \`$login\`@\`localhost\` IDENTIFIED WITH 'auth_socket' "* ]] || echo "made as: $made"
        wanted=$(admin -N -e "SHOW GRANTS FOR root@localhost" | grep -v '^GRANT PROXY ' |
            sed "s/ TO \`root\`@\`localhost\`/ TO \`$login\`@\`localhost\`/")
    else
        wanted="GRANT ALL PRIVILEGES ON *.* TO \`$login\`@\`localhost\` IDENTIFIED VIA unix_socket WITH GRANT OPTION"
    fi
    [[ $grants == "$wanted" ]] || echo "grants: $grants"
}

# stop_process PID [TENTHS]: asks a process this shell started to end, waits up to TENTHS tenths of a second (30 s),
# then kills it.
stop_process() {
    kill "$1" 2>/dev/null || true
    local _
    for _ in $(seq 1 "${2:-300}"); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

stop_server() {
    [[ -n $server_pid ]] || return 0
    stop_process "$server_pid"
    server_pid=''
}

# --- Display ----------------------------------------------------------------------------------------------------

# An Xvfb display of the caller's own, the first free number; sets xvfb_pid and exports DISPLAY.
# -noreset: by default the server resets when its last client disconnects, and a client connecting meanwhile is
# dropped; a look at the display (xprop, xdotool) that ended just as the window manager or the program connected made
# it fail to open the display, now and then, when many tests ran at once.
start_xvfb() {
    local number=''
    mkfifo "$work/display"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    # The server writes its display number once it takes connections; it closes the pipe unwritten if it fails.
    read -r number <"$work/display" || true
    [[ -n $number ]] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; return 1; }
    DISPLAY=":$number"
    export DISPLAY
}

# Prefixes every line it reads with the wall clock in microseconds. No process is started per line: the stamps
# must keep up with a burst of window events.
stamp_lines() {
    local line
    while IFS= read -r line; do
        printf '%s %s\n' "${EPOCHREALTIME/[.,]/}" "$line"
    done
}

# An Xvfb display of the benchmark's own (the first free number), and a watcher of its top-level windows. Polling
# with xdotool or xwininfo costs tens of milliseconds a call here, as much as the margin being measured; xev instead
# reports each window's mapping as it happens, and stamp_lines writes down when.
start_display() {
    start_xvfb || return 1

    mkfifo "$work/windows.fifo"
    stdbuf -oL xev -root -event substructure >"$work/windows.fifo" 2>>"$work/xvfb.log" &
    watcher_pid=$!
    stamp_lines <"$work/windows.fifo" >>"$work/windows.log" &
    stamper_pid=$!
    sleep 0.5
}

stop_display() {
    local pid
    for pid in "$watcher_pid" "$xvfb_pid"; do
        if [[ -n $pid ]]; then
            kill "$pid" 2>/dev/null || true
        fi
    done
    for pid in "$watcher_pid" "$stamper_pid" "$xvfb_pid"; do
        [[ -n $pid ]] && { wait "$pid" 2>/dev/null || true; }
    done
    watcher_pid='' stamper_pid='' xvfb_pid=''
}

# wait_window REGEX [OTHER_THAN] [INTERVAL]: sets window to the id of a visible window whose name matches REGEX (and
# which is not OTHER_THAN), looking every INTERVAL seconds (0.05). Fails when the program ends first or after 30 s.
wait_window() {
    local regex=$1 other=${2:-} interval=${3:-0.05} deadline=$((SECONDS + 30)) id
    while ((SECONDS < deadline)); do
        for id in $(xdotool search --onlyvisible --name "$regex" 2>/dev/null); do
            if [[ $id != "$other" ]]; then
                window=$id
                return 0
            fi
        done
        if ! kill -0 "$app_pid" 2>/dev/null; then
            echo "The program ended before a window named '$regex' showed." >&2
            return 1
        fi
        sleep "$interval"
    done
    echo "No window named '$regex' showed within 30 s." >&2
    return 1
}

# window_event SINCE_US EVENT [WINDOW]: sets event_us and event_window to the time (µs) and the window (hex id) of
# the first EVENT (MapNotify, UnmapNotify) after SINCE_US, of WINDOW (a decimal or hex id) if given. Window ids are
# handed out again once their program has ended, hence the time bound.
window_event() {
    local since=$1 event=$2 wanted='' found _
    [[ -n ${3:-} ]] && wanted=$(printf '0x%x' "$3")
    for _ in $(seq 1 100); do
        # The event's first line has its name, the second the window it is about.
        found=$(awk -v since="$since" -v event="$event" -v wanted="$wanted" '
            $2 == event { at = $1; sub(/[.,]/, "", at); next }
            at != "" && at + 0 > since + 0 && match($0, /window 0x[0-9a-f]+/) {
                id = substr($0, RSTART + 7, RLENGTH - 7)
                if (wanted == "" || id == wanted) { print at, id; exit }
            }
            { at = "" }' "$work/windows.log")
        if [[ -n $found ]]; then
            read -r event_us event_window <<<"$found"
            return 0
        fi
        sleep 0.02
    done
    echo "No $event of window ${wanted:-any} was recorded." >&2
    return 1
}

# --- The program ------------------------------------------------------------------------------------------------

# launch SOCKET [COMMAND_PREFIX...]: starts the program against the socket; sets launched (µs) and app_pid.
launch() {
    local socket_path=$1
    shift
    launched=${EPOCHREALTIME/[.,]/}
    MYSQL_UNIX_PORT=$socket_path "$@" "$app" >>"$work/app.log" 2>&1 &
    app_pid=$!
}

end_app() {
    [[ -n $app_pid ]] || return 0
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=''
}

# startup_round SOCKET TITLE_REGEX: one start of the program until the window named TITLE_REGEX is mapped. Sets
# startup_ms (launch to that window), and, of the first window (the splash), splash_mapped_ms (launch to its
# mapping) and splash_shown_ms (its time on screen). The window is looked for at leisure, from 2 s on, so that the
# looking takes no processor time from the start-up; the times come from the watcher.
startup_round() {
    # Starts at a random moment of the second, so that whatever in the start-up keeps time with the clock (timers,
    # the display's own) is sampled over its whole spread rather than at one phase of it.
    sleep "0.$(printf '%03d' $((RANDOM % 1000)))"
    launch "$1"
    sleep 2
    wait_window "$2" '' 0.2
    local target=$window splash_map
    window_event "$launched" MapNotify
    splash_map=$event_us
    splash_mapped_ms=$(((splash_map - launched) / 1000))
    window_event "$splash_map" UnmapNotify "$event_window"
    splash_shown_ms=$(((event_us - splash_map) / 1000))
    window_event "$launched" MapNotify "$target"
    startup_ms=$(((event_us - launched) / 1000))
    end_app
}

# session PASSWORD [keep|ask]: a whole session under /usr/bin/time -v, driven as a user would: "Létrehoz" (it has
# the focus, so Enter), the password twice, Enter on the completion message; the program then ends by itself. Sets
# peak_kib. The database is dropped first; with keep or ask it stays, and with ask the question about its records is
# answered with "Igen" (Tab from the default "Nem", then Enter).
session() {
    local password=$1 keep=${2:-} dialog status _
    [[ -n $keep ]] || admin -e 'DROP DATABASE IF EXISTS bolvexa'
    launch "$socket" /usr/bin/time -v -o "$work/session.time"
    wait_window "$main_title"
    xdotool windowfocus --sync "$window" key Return
    wait_window "$message_title"
    dialog=$window
    xdotool windowfocus --sync "$dialog" type "$password"
    xdotool key Tab
    xdotool type "$password"
    xdotool key Return
    wait_window "$message_title" "$dialog"
    if [[ $keep == ask ]]; then
        dialog=$window
        xdotool windowfocus --sync "$dialog" key Tab Return
        wait_window "$message_title" "$dialog"
    fi
    xdotool windowfocus --sync "$window" key Return
    for _ in $(seq 1 300); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    status=0
    if kill -0 "$app_pid" 2>/dev/null; then
        echo "The program did not end after the completion message." >&2
        end_app
        return 1
    fi
    wait "$app_pid" || status=$?
    app_pid=''
    if ((status != 0)); then
        echo "The program ended with status $status." >&2
        return 1
    fi
    local tables
    tables=$(admin -N -e "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'bolvexa'")
    if [[ $tables != 12 ]]; then
        echo "The session left $tables tables instead of 12." >&2
        return 1
    fi
    peak_kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/session.time")
}
