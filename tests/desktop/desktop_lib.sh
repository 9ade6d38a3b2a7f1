# shellcheck shell=bash disable=SC2034 # variables shared with the test scripts, described below
# Helpers of the desktop tests: the real program on an Xvfb display of its own under openbox, a window manager that
# follows the desktop standards, driven with xdotool and read back through xprop and xwininfo.
#
# A test script sets app (the program) and calls start_test first; everything it starts is ended on exit. The
# database server, the program's start and end and the waiting for windows come from the benchmark's helpers.
# Checks that fail are counted and reported; finish_test ends the script with the verdict.

# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/../../bench/lib.sh"

failures=0 wm_pid='' weston_pid=''

# The scripts name windows and type text in UTF-8: xdotool and the text tools read it so whatever locale the caller
# has (a fresh root has none but C).
export LC_ALL=C.UTF-8

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Stops the script at once when a step it cannot go on without does not happen.
give_up() {
    fail "$*"
    finish_test
}

finish_test() {
    if ((failures)); then
        echo "$failures check(s) failed; the program's output:" >&2
        cat "$work/app.log" >&2 2>/dev/null || true
        exit 1
    fi
    echo "All checks passed."
    exit 0
}

cleanup() {
    end_app
    stop_desktop
    stop_server
    rm -rf "$work"
}

start_test() {
    # The program draws on the test's display, whatever platform the calling environment names.
    export QT_QPA_PLATFORM=xcb
    work=$(mktemp -d)
    trap cleanup EXIT
    # A program built with the sanitizers checks for leaks at its end, where the status counts. The suppressions are
    # copied beside the test's other files, where a program run as another login reads them too.
    install -m 644 "$(dirname "${BASH_SOURCE[0]}")/leaks.supp" "$work/leaks.supp"
    LSAN_OPTIONS="suppressions=$work/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export LSAN_OPTIONS
    start_desktop || give_up "the desktop did not start"
}

# An Xvfb display (the first free number) with openbox managing it, read from the system's default openbox
# configuration only (its keys include Alt+F4 for closing a window).
start_desktop() {
    start_xvfb || return 1
    mkdir -p "$work/config"
    XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    cat "$work/openbox.log" >&2
    return 1
}

stop_desktop() {
    local pid
    # Weston ends the clients it started (its shell and the input method) itself.
    [[ -n $weston_pid ]] && stop_process "$weston_pid" 50
    for pid in "$wm_pid" "$xvfb_pid"; do
        [[ -n $pid ]] && { kill "$pid" 2>/dev/null || true; }
    done
    for pid in "$wm_pid" "$xvfb_pid"; do
        [[ -n $pid ]] && { wait "$pid" 2>/dev/null || true; }
    done
    weston_pid='' wm_pid='' xvfb_pid=''
}

# --- What the window manager and the display say ---------------------------------------------------------------

# The actions the window manager allows on WINDOW, one a line, without the _NET_WM_ACTION_ prefix.
allowed_actions() {
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | sed 's/^[^=]*= //' | tr ',' '\n' | sed 's/^ *//; s/^_NET_WM_ACTION_//'
}

# Sets min_size, max_size (WxH, empty when not given) from WINDOW's size hints.
read_size_hints() {
    local hints
    hints=$(xprop -id "$1" WM_NORMAL_HINTS)
    min_size=$(sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1x\2/p' <<<"$hints")
    max_size=$(sed -n 's/.*maximum size: \([0-9]*\) by \([0-9]*\).*/\1x\2/p' <<<"$hints")
}

# Sets win_x, win_y, win_w, win_h: the inside of WINDOW on the screen.
read_geometry() {
    local info
    info=$(xwininfo -id "$1")
    win_x=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
    win_y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
    win_w=$(awk '/^ *Width:/ { print $NF }' <<<"$info")
    win_h=$(awk '/^ *Height:/ { print $NF }' <<<"$info")
}

# Sets frame_left, frame_right, frame_top, frame_bottom: the frame the window manager drew around WINDOW.
read_frame() {
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/^[^=]*= //; s/,//g')
    read -r frame_left frame_right frame_top frame_bottom <<<"$extents"
}

# The window's title as the window manager reads it.
window_name() {
    xprop -id "$1" _NET_WM_NAME | sed 's/^[^=]*= "//; s/"$//'
}

# --- Checks ---------------------------------------------------------------------------------------------------

# check_dialog_frame WHAT WINDOW: a title bar with a close button only, and a size the user cannot change: the
# window manager allows closing, neither resizing nor maximising, and the size hints pin the size. Openbox keeps
# minimising on every window with a title bar whatever the window asks, so minimising is left out here; the window
# is checked to ask for no minimise and no maximise button in its Motif hints, which window managers that heed them
# follow.
check_dialog_frame() {
    local what=$1 id=$2 actions motif
    actions=$(allowed_actions "$id")
    grep -qx CLOSE <<<"$actions" || fail "$what: the window manager offers no close button"
    grep -qx RESIZE <<<"$actions" && fail "$what: the window manager lets it be resized"
    grep -q '^MAXIMIZE' <<<"$actions" && fail "$what: the window manager lets it be maximised"
    read_size_hints "$id"
    read_geometry "$id"
    [[ -n $min_size && $min_size == "$max_size" && $min_size == "${win_w}x$win_h" ]] ||
        fail "$what: the size is not fixed (minimum '$min_size', maximum '$max_size', size ${win_w}x$win_h)"
    # Flags, functions, decorations: minimise is 8 and maximise 16 among the functions, 32 and 64 among the
    # decorations.
    motif=$(xprop -id "$id" _MOTIF_WM_HINTS | sed 's/^[^=]*= //; s/,//g')
    local flags functions decorations
    read -r flags functions decorations _ <<<"$motif"
    if [[ -z $flags ]]; then
        fail "$what: the window gives no Motif hints"
    elif ((functions & 1 || functions & (8 | 16) || decorations & 1 || decorations & (32 | 64))); then
        fail "$what: the window asks for a minimise or maximise button (Motif hints $motif)"
    fi
}

# check_sizeable_frame WHAT WINDOW: the ordinary frame: resizable, with minimise, maximise and close.
check_sizeable_frame() {
    local what=$1 id=$2 actions wanted
    actions=$(allowed_actions "$id")
    for wanted in CLOSE RESIZE MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
        grep -qx "$wanted" <<<"$actions" || fail "$what: the window manager does not allow $wanted"
    done
}

# check_centred WHAT WINDOW: the window's middle lies on the middle of the screen's work area (a pixel or two of
# rounding aside).
check_centred() {
    local what=$1 id=$2 area dx dy
    area=$(xprop -root _NET_WORKAREA | sed 's/^[^=]*= //; s/,//g')
    local area_x area_y area_w area_h
    read -r area_x area_y area_w area_h _ <<<"$area"
    read_geometry "$id"
    dx=$((2 * win_x + win_w - 2 * area_x - area_w))
    dy=$((2 * win_y + win_h - 2 * area_y - area_h))
    if ((dx < -4 || dx > 4 || dy < -4 || dy > 4)); then
        fail "$what: its middle is off the middle of the screen by ($((dx / 2)), $((dy / 2))) px"
    fi
}

# The number of hints (tooltip windows) on the screen now.
count_hints() {
    local id count=0
    for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP || continue
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && count=$((count + 1))
    done
    echo "$count"
}

# --- Driving ---------------------------------------------------------------------------------------------------

# activate WINDOW: makes the window the one that takes the keys, and waits until the window manager says it is, within
# 10 s; false where it never does.
activate() {
    local id=$1 _
    for _ in $(seq 1 50); do
        timeout 2 xdotool windowactivate "$id" 2>/dev/null || true
        [[ $(xdotool getactivewindow 2>/dev/null) == "$id" ]] && return 0
        sleep 0.2
    done
    return 1
}

# close_window WAY WINDOW: closes the window as a user does, through the window manager: WAY is alt-f4 (the key,
# with the window active) or close-button (a click on the close button at the right end of the title bar). Sets
# close_sent_us to the moment the key or the click went out, after whatever the activation took.
close_window() {
    local way=$1 id=$2
    case $way in
    alt-f4)
        activate "$id" || give_up "the window $id did not become the active window, so Alt+F4 would go elsewhere"
        close_sent_us=${EPOCHREALTIME/[.,]/}
        xdotool key alt+F4
        ;;
    close-button)
        read_geometry "$id"
        read_frame "$id"
        # The close button is the last one in the title bar, about ten pixels in from the frame's right edge.
        xdotool mousemove $((win_x + win_w + frame_right - 11)) $((win_y - frame_top / 2))
        close_sent_us=${EPOCHREALTIME/[.,]/}
        xdotool click 1
        ;;
    *)
        give_up "no way to close a window called '$way'"
        ;;
    esac
}

# gone WINDOW: true once the window is no longer shown, within 10 s.
gone() {
    local _
    for _ in $(seq 1 100); do
        xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.1
    done
    return 1
}

# program_ends: true when the program ends by itself within 15 s; sets app_status.
program_ends() {
    local _
    for _ in $(seq 1 150); do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            app_status=0
            wait "$app_pid" || app_status=$?
            app_pid=''
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# --- Wayland ---------------------------------------------------------------------------------------------------

# A Wayland desktop of the test's own: weston with its desktop shell and its input method, drawn into a window of an
# Xvfb display of its own, so that keys typed there with xdotool reach the Wayland client that weston has focused.
# Its socket lies in a runtime folder under work; the program runs as a native Wayland client there (no DISPLAY,
# no session bus) and logs every Wayland message it sends and receives (WAYLAND_DEBUG) to app.log, as weston does
# to weston.log. Sets weston_window (weston's X window).
start_wayland_desktop() {
    start_xvfb || return 1
    mkdir -m 700 "$work/runtime"
    WAYLAND_DEBUG=1 XDG_RUNTIME_DIR=$work/runtime weston --backend=x11-backend.so --use-pixman --no-config \
        --socket=wayland-test --width=1024 --height=768 >"$work/weston.log" 2>&1 &
    weston_pid=$!
    local _
    for _ in $(seq 1 100); do
        weston_window=$(xdotool search --onlyvisible --class '^Weston Compositor$' 2>/dev/null | head -n 1)
        [[ -n $weston_window && -S $work/runtime/wayland-test ]] && break
        sleep 0.1
    done
    if [[ -z $weston_window || ! -S $work/runtime/wayland-test ]]; then
        tail -n 30 "$work/weston.log" >&2
        return 1
    fi
    # Keys go to weston from here on; moving the X focus later would take the text input away.
    xdotool windowfocus --sync "$weston_window"
    export QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR=$work/runtime WAYLAND_DISPLAY=wayland-test WAYLAND_DEBUG=1
}

# The program's toplevel windows as its Wayland log tells them, one a line, "NUMBER STATE TITLE": NUMBER counts the
# toplevels in the order they were made, STATE is focused (it has the keyboard), open or closed. Object ids are
# handed out again once freed, so they are followed through the log in its order.
wayland_windows() {
    awk '
        # Objects are written name@N by libwayland 1.21 (Debian 12) and name#N by 1.23 (Debian 13), which also puts
        # the queue in braces before each message.
        function id(text, name) { return match(text, name "[@#][0-9]+") ? substr(text, RSTART, RLENGTH) : "" }
        / -> xdg_wm_base[@#][0-9]+\.get_xdg_surface\(/ {
            split($0, parts, "new id ")
            xdg_surface_of[id(parts[2], "xdg_surface")] = id(parts[2], "wl_surface")
        }
        / -> xdg_surface[@#][0-9]+\.get_toplevel\(/ {
            split($0, parts, "new id ")
            toplevel = id(parts[2], "xdg_toplevel")
            count++
            number[toplevel] = count
            surface[count] = xdg_surface_of[id(parts[1], "xdg_surface")]
            state[count] = "open"
        }
        / -> xdg_toplevel[@#][0-9]+\.set_title\(/ {
            title[number[id($0, "xdg_toplevel")]] = substr($0, index($0, "(\"") + 2, length($0) - index($0, "(\"") - 3)
        }
        / -> xdg_toplevel[@#][0-9]+\.destroy\(/ { n = number[id($0, "xdg_toplevel")]; if (n) state[n] = "closed" }
        # Events carry no arrow; their time stamp is padded with blanks.
        /^\[ *[0-9.]+\] (\{[^}]*\} +)?wl_keyboard[@#][0-9]+\.enter\(/ { focused = id($0, "wl_surface") }
        /^\[ *[0-9.]+\] (\{[^}]*\} +)?wl_keyboard[@#][0-9]+\.leave\(/ { focused = "" }
        # A surface destroyed while it has the keyboard gets no leave; its id may soon name the next window.
        / -> wl_surface[@#][0-9]+\.destroy\(/ { if (id($0, "wl_surface") == focused) { focused = "" } }
        END {
            for (n = 1; n <= count; n++) {
                shown = state[n]
                if (shown == "open" && surface[n] == focused) { shown = "focused" }
                print n, shown, title[n]
            }
        }' "$work/app.log"
}

# wait_wayland_focus REGEX [AFTER]: sets window to the number of the toplevel whose title matches REGEX, made after
# toplevel number AFTER (0), once it has the keyboard. Fails when the program ends first or after 30 s.
wait_wayland_focus() {
    local regex=$1 after=${2:-0} deadline=$((SECONDS + 30)) found
    while ((SECONDS < deadline)); do
        found=$(wayland_windows | awk -v after="$after" -v regex="$regex" '
            $2 == "focused" && $1 > after {
                title = $0
                sub(/^[0-9]+ [a-z]+ /, "", title)
                if (title ~ regex) { print $1 }
            }')
        if [[ -n $found ]]; then
            window=$found
            return 0
        fi
        if ! kill -0 "$app_pid" 2>/dev/null; then
            echo "The program ended before a window named '$regex' had the keyboard." >&2
            return 1
        fi
        sleep 0.1
    done
    echo "No window named '$regex' had the keyboard within 30 s." >&2
    return 1
}
