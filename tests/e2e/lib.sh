# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Shared by the end-to-end tests: a private X server with a window manager (or weston),
# a temporary settings directory, and checks of what a user can see, all of which wait
# for a state rather than for a time. Source it, then call start_display (or
# start_weston, start_weston_x11).
#
# The work directory, cleanup, fail, wait_for, start_xvfb and the window look-ups
# (window_geometry, window_at, window_sized, window_viewable, window_named) come from
# scripts/x11-lib.sh, which the benchmarks share.
#
# Sections: set-up; the store; shares that stop answering, and a clock put ahead;
# displays and buses; solvane's windows; pointer input; screenshots; Wayland.
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/x11-lib.sh"

BIN="${SOLVANE_BIN_DIR:?SOLVANE_BIN_DIR must name the bin directory of the build}"
export XDG_CONFIG_HOME="$WORK/config"
# The checks read the program's English texts (window titles), whatever the machine's
# language: its texts follow the messages locale.
unset LANGUAGE
export LC_MESSAGES=C
mkdir -p "$XDG_CONFIG_HOME"
# A runtime directory of the check's own, for the instance locks: none left in the user's.
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
STORE_FILE="$XDG_CONFIG_HOME/quorvel.ini"

# ---- Set-up ---------------------------------------------------------------------------

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$WORK/solvane.log" ]; then
        echo "--- what solvane printed:" >&2
        cat "$WORK/solvane.log" >&2
    fi
    x11_failed
    exit 1
}

# Missing tools fail under CI (the test command installs them) and skip elsewhere.
require() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            if [ "${CI:-}" = "true" ]; then
                fail "$tool is not installed"
            fi
            echo "SKIP: $tool is not installed" >&2
            exit 77
        fi
    done
}

# ---- The store ------------------------------------------------------------------------

# A start hour two hours from now, so that nothing is launched while a check runs.
hour_away() { echo $(( ($(date +%-H) + 2) % 24 )); }

# Writes the settings store file from standard input. It is renamed into place, as the
# program's own writes are: a running Solvane reads the file at every start minute tick,
# and a file being written in place reads as empty, which is a store with no program.
write_store() {
    cat >"$XDG_CONFIG_HOME/.quorvel.ini.test"
    mv -f "$XDG_CONFIG_HOME/.quorvel.ini.test" "$STORE_FILE"
}

# Waits while the current minute has less than $1 seconds left (default 5), so that a
# start minute written now is still the current one at the first tick.
minute_left() {
    local need="${1:-5}"
    while [ "$(date +%-S)" -ge $((60 - need)) ]; do sleep 0.2; done
}

# Writes a store whose start time is the current minute, with the launch recorder as the
# program; further lines of [Options] come from standard input.
write_store_for_now() {
    minute_left 5
    {
        printf '[Options]\nhour="%s"\nmin="%s"\nfile="%s"\n' "$(date +%-H)" "$(date +%-M)" "$BIN/launchrecorder"
        cat
    } | write_store
}

# Whether the store has each of the lines given, exactly (letter case aside: a section
# keeps the spelling its key was first written in).
store_has() {
    local line
    for line in "$@"; do
        grep -qixF "$line" "$STORE_FILE" 2>/dev/null || return 1
    done
}

store_digest() { sha256sum "$STORE_FILE"; }

# Whether the launch recorder ($SOLVANE_RECORDER_OUT) has recorded a start, and whether
# the started program has ended (it writes "alive" last).
launch_recorded() { grep -qs '^cwd:' "$SOLVANE_RECORDER_OUT"; }
launched_program_ended() { grep -qs '^alive' "$SOLVANE_RECORDER_OUT"; }

# How many lines of solvane's log match the fixed text $1.
log_count() { grep -cF "$1" "$WORK/solvane.log" || true; }
log_says() { grep -qF "$1" "$WORK/solvane.log" 2>/dev/null; }

# ---- Shares that stop answering, and a clock put ahead -------------------------------

# What this machine may lack (FUSE in a container, libfaketime): a check fails under CI as
# root, where everything must work, and skips elsewhere.
skip_or_fail() {
    if [ "${CI:-}" = "true" ] && [ "$(id -u)" -eq 0 ]; then
        fail "$1"
    fi
    echo "SKIP: $1" >&2
    exit 77
}

# libfaketime's preload library itself (FAKETIME_LIB: the faketime command would stand
# between the check and solvane), and the sanitizer options a preload needs in the
# sanitizer build, where it comes before the sanitizer's runtime (FAKETIME_ASAN_OPTIONS).
#
# libfaketime's processes share a semaphore and a piece of shared memory, named in
# FAKETIME_SHARED: the first one that finds none makes them, named by its pid, and
# removes them when it ends normally. One that is killed leaves them in /dev/shm, and a
# later process with the same pid then cannot make its own and ends at once; so does one
# started after its first has ended (the program Solvane launches once a share answers,
# after Solvane itself has ended). The check makes them once, by a shell that leaves
# them at its exec, for all its processes, and removes them at its end; a shell whose pid
# has such a pair left makes none, and the next one, with another pid, is asked.
require_faketime() {
    FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
    FAKETIME_ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
    [ -r "$FAKETIME_LIB" ] || skip_or_fail "libfaketime is not installed"
    local shared attempt
    for attempt in 1 2 3 4 5; do
        shared=$(env -u FAKETIME_SHARED LD_PRELOAD="$FAKETIME_LIB" FAKETIME="+0s" \
            bash -c 'printf "%s" "${FAKETIME_SHARED:-}"; exec true' 2>/dev/null) || true
        [[ "$shared" =~ ^/faketime_sem_[0-9]+\ /faketime_shm_[0-9]+$ ]] && break
    done
    [[ "$shared" =~ ^/faketime_sem_[0-9]+\ /faketime_shm_[0-9]+$ ]] \
        || fail "libfaketime made no semaphore and shared memory in $attempt tries"
    export FAKETIME_SHARED="$shared"
    ON_CLEANUP=remove_faketime_shared
}
remove_faketime_shared() {
    local sem shm
    read -r sem shm <<<"$FAKETIME_SHARED"
    rm -f "/dev/shm/sem.${sem#/}" "/dev/shm/${shm#/}"
}

# Starts solvane $1 seconds before a start minute of its clock, put ahead with libfaketime
# (require_faketime first), with the lines on standard input added to the store's
# [Options] after the start time; further arguments go before the program, as a command
# that starts it (env ...; the program is then found by its full path, not in PATH). Sets
# T_REAL, the start minute in real time (seconds since the epoch), and SOLVANE_PID.
#
# The clock alone is put ahead, not the times of files (NO_FAKE_STAT): fontconfig takes a
# font cache whose folder's time differs from the one written in it as stale, so each start
# under another offset than the last would build the caches anew (half a second on an idle
# core, seconds under load) and write them, for every process after it to find stale again.
start_solvane_before_minute() {
    local lead="$1" offset t_fake
    shift
    T_REAL=$(($(date +%s) + lead))
    offset=$(((60 - T_REAL % 60) % 60))
    t_fake=$((T_REAL + offset))
    {
        printf '[Options]\nhour="%s"\nmin="%s"\n' "$(date -d "@$t_fake" +%-H)" "$(date -d "@$t_fake" +%-M)"
        cat
    } | write_store
    "$@" "$(command -v env)" LD_PRELOAD="$FAKETIME_LIB" FAKETIME="+${offset}s" NO_FAKE_STAT=1 \
        ASAN_OPTIONS="$FAKETIME_ASAN_OPTIONS" "$BIN/solvane" >>"$WORK/solvane.log" 2>&1 &
    SOLVANE_PID=$!
    PIDS+=("$SOLVANE_PID")
}

# Mounts hangfs (tests/support/hangfs), the file system that answers nothing until told,
# at the directory $1, showing the directory $2 once it answers if given; sets HANGFS_PID.
# "kill -USR1 $HANGFS_PID" has it answer. Further arguments go to hangfs (--hold-root: not
# even the mount point answers). Each one started is stopped when the check ends.
HANGFS_PIDS=()
HANGFS_MOUNTS=()
start_hangfs() {
    [ -e /dev/fuse ] || skip_or_fail "/dev/fuse is missing"
    [ -x "$BIN/hangfs" ] || skip_or_fail "hangfs was not built (libfuse3-dev is missing)"
    local log="$WORK/hangfs-${#HANGFS_PIDS[@]}.log"
    mkdir -p "$1"
    "$BIN/hangfs" "$@" 2>"$log" &
    HANGFS_PID=$!
    HANGFS_PIDS+=("$HANGFS_PID")
    HANGFS_MOUNTS+=("$1")
    trap 'stop_hangfs; cleanup' EXIT
    wait_for 10 grep -q mounted "$log" || skip_or_fail "hangfs cannot mount: $(cat "$log")"
}

# Each hangfs answers all, ends and unmounts before the cleanup removes $WORK. One that
# does not end within 5 s is killed, and its mount taken away.
stop_hangfs() {
    local i pid
    for i in "${!HANGFS_PIDS[@]}"; do
        pid="${HANGFS_PIDS[$i]}"
        kill -USR1 "$pid" 2>/dev/null || true
        wait_for 5 bash -c "kill -TERM $pid 2>/dev/null; sleep 0.1; ! kill -0 $pid 2>/dev/null" \
            || kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        umount -l "${HANGFS_MOUNTS[$i]}" 2>/dev/null || true
    done
}

# ---- Displays and buses ---------------------------------------------------------------

# Starts Xvfb on a free display and openbox on it.
start_display() {
    require Xvfb openbox xprop xwininfo xdotool
    start_xvfb
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    # A server that resets drops what a client left on it, such as this property.
    xprop -root -f SOLVANE_TEST_DISPLAY 8s -set SOLVANE_TEST_DISPLAY kept
    xprop -root SOLVANE_TEST_DISPLAY | grep -q '"kept"' || fail "the display resets when its last client leaves"
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    PIDS+=($!)
    # Until the window manager has announced itself, a window mapped now may wait unmapped.
    local started=$SECONDS
    wait_for 120 window_manager_running || fail "openbox did not start: $(cat "$WORK/openbox.log")"
    [ $((SECONDS - started)) -lt 5 ] || echo "openbox took $((SECONDS - started)) s to start"
    WINDOW_MANAGER_STARTED=1
}

window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Openbox now and then leaves an X event that it has already read unhandled until the
# next event comes in: a window then stays unmapped with its map request pending. Under
# libfaketime, whose timing makes it common, about one start in eight. On a desktop
# other events come all the time; the test display is quiet, so a wait that goes on
# pokes openbox once a second with a property change on the root window, which it
# ignores but reads.
poke_window_manager() {
    if [ -n "${WINDOW_MANAGER_STARTED:-}" ]; then
        xprop -root -f SOLVANE_TEST_POKE 8s -set SOLVANE_TEST_POKE "$SECONDS" 2>/dev/null || true
    fi
}
WAIT_POKE=poke_window_manager

# Points the session bus at an address where none listens, so no check reaches the
# user's bus and Qt finds no StatusNotifierItem host.
no_session_bus() {
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-session-bus"
}

# Starts a private session bus for this check and points DBUS_SESSION_BUS_ADDRESS at it.
start_session_bus() {
    require dbus-daemon dbus-send
    local out
    out=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1) || fail "no session bus"
    export DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$out")"
    PIDS+=("$(sed -n 2p <<<"$out")")
}

# Starts a private session bus with the accessibility bus on it, and asks Qt to speak to
# it (Qt does only when asked, or when a screen reader runs): the checks then read the
# controls as a screen reader does. Before start_solvane.
start_accessibility_bus() {
    if ! [ -x /usr/libexec/at-spi-bus-launcher ] || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
        [ "${CI:-}" = "true" ] && fail "at-spi2-core or python3-pyatspi is not installed"
        echo "SKIP: at-spi2-core or python3-pyatspi is not installed" >&2
        exit 77
    fi
    start_session_bus
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/atspi.log" 2>&1 &
    PIDS+=("$!")
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Run in the background, the probe is started as python3 "$ATSPI_PROBE", not through the
# function: $! is then the probe itself, which a kill reaches (a function's subshell would
# die and leave the probe running).
ATSPI_PROBE="$(dirname "${BASH_SOURCE[0]}")/atspi_probe.py"
atspi_probe() { /usr/bin/python3 "$ATSPI_PROBE" "$@"; }

# The caption of the clock window's field named $1 ("Time", "Start time", "Program"), its
# accessible description; false while the field has none or Solvane is not on the
# accessibility bus. The headings beside the fields share their names, without a caption.
caption_of() {
    local controls
    controls=$(atspi_probe controls) || return 1
    awk -F '\t' -v name="$1" '($1 == "label" || $1 == "push button") && $2 == name && $3 != "" { print $3; found = 1; exit }
        END { exit !found }' <<<"$controls"
}

# Whether the caption of field $1 is $2.
caption_is() { [ "$(caption_of "$1")" = "$2" ]; }

# Whether the Time field's caption is a time, and another than $1 if given; the caption
# is left in TIME_CAPTION.
time_caption_other_than() {
    TIME_CAPTION=$(caption_of Time) && [[ "$TIME_CAPTION" =~ ^[0-9]{2}.[0-9]{2}.[0-9]{2}$ ]] \
        && [ "$TIME_CAPTION" != "${1:-}" ]
}

# Starts the StatusNotifierItem host of the tests on the session bus; it logs the items'
# registrations to $WATCHER_LOG.
start_sni_watcher() {
    if ! /usr/bin/python3 -c 'import dbus, gi' 2>/dev/null; then
        [ "${CI:-}" = "true" ] && fail "python3-dbus or python3-gi is not installed"
        echo "SKIP: python3-dbus or python3-gi is not installed" >&2
        exit 77
    fi
    WATCHER_LOG="$WORK/watcher.log"
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/sni_watcher.py" "$WATCHER_LOG" 2>"$WORK/watcher.err" &
    PIDS+=($!)
    wait_for 20 grep -qx ready "$WATCHER_LOG" 2>/dev/null || fail "the watcher did not start: $(cat "$WORK/watcher.err")"
}

# Starts trayer, an XEmbed tray, at the top-left of the screen, so a menu opened from
# its icon fits at the pointer; sets TRAYER_PID. A trayer started while openbox is still
# settling now and then leaves its panel unmapped for good; such a one is replaced.
start_trayer() {
    require trayer
    local attempt pid
    for attempt in 1 2 3; do
        trayer --edge top --align left --widthtype pixel --width 60 --height 24 --SetDockType true \
            --transparent false >"$WORK/trayer.log" 2>&1 &
        pid=$!
        if wait_for 8 bash -c "xdotool search --onlyvisible --class '^trayer$' >/dev/null 2>&1"; then
            PIDS+=("$pid")
            TRAYER_PID=$pid
            return 0
        fi
        echo "trayer's panel stayed unmapped (attempt $attempt); starting it again"
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    fail "trayer did not start: $(cat "$WORK/trayer.log")"
}

# ---- Real panels ----------------------------------------------------------------------
# A desktop's own panel as the tray: what its StatusNotifierWatcher says on the session
# bus, and what the screen shows, where the icon is the area of the panel that changed
# since the panel was drawn without it.

bus_name_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:"$1" 2>/dev/null | grep -q 'boolean true'
}
watcher_property() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:"$1" 2>/dev/null
}
sni_host_registered() { watcher_property IsStatusNotifierHostRegistered | grep -q 'boolean true'; }
# The items registered with the panel's watcher, "service/path" each.
sni_items() { watcher_property RegisteredStatusNotifierItems | sed -n 's/^ *string "\(.*\)"$/\1/p'; }
sni_item_registered() { [ -n "$(sni_items)" ]; }
sni_item_unregistered() { ! sni_items | grep -qxF "$ITEM"; }

# Takes the panel window $1 as the one the icon shows in (PANEL_AREA, PANEL_X, PANEL_Y)
# and waits until it is drawn without the icon (EMPTY_PANEL).
watch_panel() {
    PANEL_AREA=""
    wait_for 30 panel_in_place "$1" || fail "the panel did not come to rest on the screen (last at $PANEL_AREA)"
    echo "panel at $PANEL_AREA"
    EMPTY_PANEL="$WORK/panel-empty.png"
    rm -f "$EMPTY_PANEL"
    wait_for 30 panel_drawn || fail "the panel does not settle"
}

# Starts lxqt-panel with its Status Notifier plugin alone, along the top of the screen,
# in a home of its own, and waits for its host and window; sets PANEL and PANEL_PID.
start_lxqt_panel() {
    require lxqt-panel
    local home="$WORK/lxqt-home"
    mkdir -p "$home/.config/lxqt"
    cat >"$home/.config/lxqt/panel.conf" <<'CONF'
[General]
panels=panel1

[panel1]
plugins=statusnotifier
position=Top
alignment=-1
height=30

[statusnotifier]
type=statusnotifier
CONF
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
        XDG_DATA_HOME="$home/.local/share" XDG_CURRENT_DESKTOP=LXQt NO_AT_BRIDGE=1 \
        lxqt-panel >>"$WORK/panel.log" 2>&1 &
    PANEL_PID=$!
    PIDS+=("$PANEL_PID")
    wait_for 30 sni_host_registered || fail "the panel registered no StatusNotifierItem host: $(cat "$WORK/panel.log")"
    wait_for 10 bash -c "xdotool search --onlyvisible --class '^lxqt-panel$' >/dev/null 2>&1" \
        || fail "the panel's window did not appear: $(cat "$WORK/panel.log")"
    PANEL=$(xdotool search --onlyvisible --class '^lxqt-panel$' | head -n 1)
}
stop_lxqt_panel() {
    kill "$PANEL_PID"
    wait "$PANEL_PID" 2>/dev/null || true
    wait_for 10 bash -c "! xdotool search --onlyvisible --class '^lxqt-panel\$' >/dev/null 2>&1" \
        || fail "the panel's window stayed"
}

# The area of the screen where screenshots $1 and $2 differ within the panel, "x y width
# height" on the screen; nothing when they are alike.
panel_change() {
    local box w h x y
    box=$(convert "$1" "$2" -crop "$PANEL_AREA" +repage -compose difference -composite -colorspace gray \
        -threshold 0 -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+')
    case "$box" in
    "" | "1 1 -1 -1") ;;
    *)
        read -r w h x y <<<"$box"
        echo "$((x + PANEL_X)) $((y + PANEL_Y)) $w $h"
        ;;
    esac
}
# Whether the panel window $1 is on the screen, where it was at the last call: a panel
# that slides in is first seen partly above the screen (mate-panel at y -11). Sets
# PANEL_AREA, PANEL_X and PANEL_Y.
panel_in_place() {
    local X Y WIDTH HEIGHT SCREEN WINDOW last="$PANEL_AREA"
    eval "$(xdotool getwindowgeometry --shell "$1")"
    PANEL_AREA="${WIDTH}x$HEIGHT+$X+$Y" PANEL_X=$X PANEL_Y=$Y
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ "$PANEL_AREA" = "$last" ]
}
# The panel without the icon, once it is drawn: two screenshots in a row alike there.
panel_drawn() {
    import -window root "$WORK/panel-now.png" 2>/dev/null || return 1
    [ -f "$EMPTY_PANEL" ] && [ -z "$(panel_change "$EMPTY_PANEL" "$WORK/panel-now.png")" ] && return 0
    mv -f "$WORK/panel-now.png" "$EMPTY_PANEL"
    return 1
}
# Whether the panel shows the icon, in the same place as at the last call: the panel
# places and draws an icon a moment after the item has registered. Sets ICON.
ICON_SEEN=""
icon_drawn() {
    import -window root "$WORK/panel-now.png" 2>/dev/null || return 1
    ICON=$(panel_change "$EMPTY_PANEL" "$WORK/panel-now.png")
    [ -n "$ICON" ] && [ "$ICON" = "$ICON_SEEN" ] && return 0
    ICON_SEEN="$ICON"
    return 1
}
# Whether the panel looks as it did before the icon came. A panel whose tray keeps a
# handle once it has held an icon (MATE's) sets PANEL_KEEPS_HANDLE: there the icon is
# gone when what is left differs from the empty panel in less than half its area.
PANEL_KEEPS_HANDLE=""
icon_gone() {
    local change _x _y w h
    import -window root "$WORK/panel-now.png" 2>/dev/null || return 1
    change=$(panel_change "$EMPTY_PANEL" "$WORK/panel-now.png")
    [ -z "$change" ] && return 0
    [ -n "$PANEL_KEEPS_HANDLE" ] || return 1
    read -r _x _y w h <<<"$change"
    [ $((2 * w * h)) -lt $((ICON_W * ICON_H)) ]
}

# The hide picture, and the icon in the panel: registered as an item with the panel's
# watcher (ITEM), drawn (ICON_X, ICON_Y, ICON_W, ICON_H) without the bitmap's silver
# background around it.
hide_to_panel() {
    click_clock_window 147 9
    wait_for 10 clock_window_hidden || fail "the hide picture left the window shown"
    wait_for 10 sni_item_registered || fail "no item was registered with the panel"
    ITEM=$(sni_items | head -n 1)
    ICON_SEEN=""
    wait_for 30 icon_drawn || fail "the panel shows no icon (changed there: '$ICON_SEEN'; items: $(sni_items))"
    read -r ICON_X ICON_Y ICON_W ICON_H <<<"$ICON"
    echo "item $ITEM; icon at $ICON_X,$ICON_Y, ${ICON_W}x$ICON_H"
    local silver
    silver=$(count_colour "$WORK/panel-now.png" "${ICON_W}x$ICON_H+$ICON_X+$ICON_Y" '#C0C0C0')
    [ "$silver" -eq 0 ] || fail "the icon shows $silver pixels of its silver background"
}

# The store of the tray checks: the start time an hour away, the window at 300,200. Sets
# STORE_BEFORE, its checksum, for the check that nothing of the tray writes the store.
write_tray_store() {
    write_store <<STORE
[Options]
hour="$(hour_away)"
[MainForm]
top="200"
left="300"
STORE
    STORE_BEFORE=$(sha256sum "$XDG_CONFIG_HOME/quorvel.ini")
}
store_unchanged() { [ "$(sha256sum "$XDG_CONFIG_HOME/quorvel.ini")" = "$STORE_BEFORE" ]; }

# Saves the screen with the menu open as chrome-$1-menu.png, for a person to look at.
menu_screenshot() {
    local shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/chrome-$1-menu.png"
    screenshot "$shot"
    echo "screenshot: $shot"
}

# The open menu's Maximize brings the window back where write_tray_store has it, and takes
# the icon away.
maximize_from_menu() {
    click_menu_item Maximize
    wait_for 10 clock_window_shown || fail "Maximize did not show the window"
    wait_for 10 clock_window_at 300,200 || fail "Maximize showed the window at $(clock_window_position)"
    wait_icon_gone Maximize
}

# The icon is gone from the panel and the item from its watcher, after $1.
wait_icon_gone() {
    wait_for 10 sni_item_unregistered || fail "the item stayed after $1"
    wait_for 30 icon_gone || fail "the icon stayed in the panel after $1"
}

# A right click on the icon shows Solvane's menu, once, at the icon: within a few pixels
# of it. Sets MENU (and mx, my, mw, mh) and MENU_ROWS.
right_click_icon() {
    xdotool mousemove $((ICON_X + ICON_W / 2)) $((ICON_Y + ICON_H / 2))
    xdotool click 3
    wait_for_solvane_menu
    read -r _ mx my mw mh <<<"$MENU"
    [ "$mx" -le $((ICON_X + ICON_W + 12)) ] && [ $((mx + mw)) -ge $((ICON_X - 12)) ] \
        && [ "$my" -le $((ICON_Y + ICON_H + 12)) ] && [ $((my + mh)) -ge $((ICON_Y - 12)) ] \
        || fail "the menu at $mx,$my (${mw}x$mh) is not at the icon"
    echo "menu at $mx,$my, ${mw}x$mh: $(tr '\n' ';' <<<"$MENU_ROWS")"
}

# ---- Solvane's windows ----------------------------------------------------------------

# The visible windows titled Solvane of the process SOLVANE_PID. The X server removes the
# windows of a solvane that has just ended only once it has seen the connection close, so
# a search by title alone may still find those.
own_solvane_windows() {
    xdotool search --all --onlyvisible --pid "$SOLVANE_PID" --name '^Solvane$' 2>/dev/null
}

# Waits for the clock window of the solvane SOLVANE_PID; sets SOLVANE_WINDOW.
wait_for_solvane_window() {
    wait_for 30 own_solvane_windows >/dev/null \
        || fail "no window titled Solvane; windows: $(window_names); solvane $(solvane_state)"
    SOLVANE_WINDOW=$(own_solvane_windows | head -n 1)
}

# Starts solvane and waits for its window; sets SOLVANE_PID and SOLVANE_WINDOW. Arguments
# go before the program, as a command that starts it (env -u X ...).
start_solvane() {
    "$@" "$BIN/solvane" >>"$WORK/solvane.log" 2>&1 &
    SOLVANE_PID=$!
    PIDS+=("$SOLVANE_PID")
    wait_for_solvane_window
}

window_names() {
    local id
    for id in $(xdotool search --name '.' 2>/dev/null); do
        printf '[%s: %s] ' "$(xdotool getwindowname "$id" 2>/dev/null)" \
            "$(xwininfo -id "$id" 2>/dev/null | sed -n 's/.*Map State: //p')"
    done
    printf '; window manager: %s; openbox log: %s' \
        "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" "$(tr '\n' ' ' <"$WORK/openbox.log")"
}

solvane_state() {
    if kill -0 "$SOLVANE_PID" 2>/dev/null; then echo "is running"; else echo "has ended"; fi
}

solvane_ended() { ! kill -0 "$SOLVANE_PID" 2>/dev/null; }
no_solvane_window() { ! window_named_shown '^Solvane$'; }

stop_solvane() {
    kill "$SOLVANE_PID" 2>/dev/null || true
    wait "$SOLVANE_PID" 2>/dev/null || true
    # The next check's search for a window titled Solvane must not find this one.
    wait_for 10 no_solvane_window || fail "solvane's window stayed after it ended: $(window_names)"
}

# Waits for a visible window titled exactly $1 (such as "Options"); prints its id.
wait_for_dialog() {
    wait_for 10 window_named_shown "^$1\$" || fail "no window titled $1; windows: $(window_names)"
    visible_windows_named "^$1\$" | head -n 1
}

# Waits until no visible window is titled exactly $1.
wait_for_dialog_closed() {
    wait_for 10 bash -c "! xdotool search --onlyvisible --name '^$1\$' >/dev/null 2>&1" \
        || fail "the window titled $1 stayed open; windows: $(window_names)"
}

clock_window_shown() { window_viewable "$SOLVANE_WINDOW"; }
# Whether no window of solvane other than the clock window is left on the screen: the X
# server removes a client's windows once it has seen the connection close.
no_other_solvane_windows() { [ -z "$(other_solvane_windows)" ]; }
clock_window_hidden() { ! clock_window_shown; }

clock_window_position() {
    local x y w h
    read -r x y w h <<<"$(window_geometry "$SOLVANE_WINDOW")"
    echo "$x,$y"
}

# Whether the clock window is at "x,y": the window manager places and moves it after
# the program has asked, so a check waits for this rather than reading it once.
clock_window_at() { window_at "$SOLVANE_WINDOW" "$1"; }

# Whether the clock window is WIDTHxHEIGHT.
clock_window_size() { window_sized "$SOLVANE_WINDOW" "$1"; }

# The visible windows of solvane other than the clock window, "id x y width height" each.
other_solvane_windows() {
    local id
    for id in $(xdotool search --onlyvisible --class '^solvane$' 2>/dev/null); do
        [ "$id" = "$SOLVANE_WINDOW" ] && continue
        (
            eval "$(xdotool getwindowgeometry --shell "$id")"
            echo "$id $X $Y $WIDTH $HEIGHT"
        )
    done
}

# The tray icon that solvane embeds in an XEmbed tray ("id x y width height").
xembed_icon() {
    other_solvane_windows | awk '$5 < 40 { print; exit }'
}

xembed_icon_shown() { [ -n "$(xembed_icon)" ]; }
# Whether the tray icon is shown and stays where it is for a moment: the tray places an
# icon after embedding it, and a click aimed at it before that misses.
xembed_icon_steady() {
    local first
    first=$(xembed_icon)
    [ -n "$first" ] || return 1
    sleep 0.2
    [ "$(xembed_icon)" = "$first" ]
}
# ---- Pointer input --------------------------------------------------------------------
# X keeps the order of the events xdotool sends, and Qt handles them in that order: a
# click after a move lands where the move went, with no pause between them.

# Clicks at an offset of the clock window.
click_clock_window() {
    xdotool mousemove --window "$SOLVANE_WINDOW" "$1" "$2" click 1
}

# Whether the window manager holds the keyboard: openbox grabs it while it moves a window.
window_manager_moving() {
    /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/keyboard_grabbed.py"
}
window_manager_idle() { ! window_manager_moving; }

# Presses the left button at an offset (ox, oy) of the clock window and moves the pointer
# by (dx, dy) in four steps, as a hand would, before releasing it.
# With "moves" as $5 the window manager must take the move over: the pointer moves only
# once it has (solvane hands it the pointer's place when it asks, and a move made before
# would be lost), and the button goes up once the window has followed.
# With "stays" (the default) the caller checks the place after the release.
drag_clock_window() {
    local ox="$1" oy="$2" dx="$3" dy="$4" how="${5:-stays}" x y w h step target
    read -r x y w h <<<"$(window_geometry "$SOLVANE_WINDOW")"
    target="$((x + dx)),$((y + dy))"
    xdotool mousemove $((x + ox)) $((y + oy)) mousedown 1
    if [ "$how" = moves ] && ! wait_for 10 window_manager_moving; then
        xdotool mouseup 1
        fail "the press at ($ox, $oy) started no move by the window manager"
    fi
    for step in 1 2 3 4; do
        xdotool mousemove $((x + ox + dx * step / 4)) $((y + oy + dy * step / 4))
    done
    if [ "$how" = moves ] && ! wait_for 10 clock_window_at "$target"; then
        xdotool mouseup 1
        fail "the drag from ($ox, $oy) left the window at $(clock_window_position), not at $target"
    fi
    xdotool mouseup 1
    wait_for 10 window_manager_idle || fail "the window manager went on moving after the release"
}

# ---- Menus (found on the screen) ----------------------------------------------------

# The popup menus open on the screen, Solvane's own or a tray host's that draws an
# exported one: viewable override-redirect windows at the top of the window tree, taller
# than a tray icon, other than tips and notifications (a panel's tip over the icon is
# such a window too; Qt's menus call themselves normal windows, so the type of window
# cannot pick the menus out); "id x y width height" each.
open_menus() {
    local id
    for id in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x[0-9a-f]+$/ { print $1 }'); do
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -qE '_NET_WM_WINDOW_TYPE_(TOOLTIP|NOTIFICATION)' \
            && continue
        xwininfo -id "$id" 2>/dev/null | awk -v id="$id" '
            /Absolute upper-left X:/ { x = $NF }
            /Absolute upper-left Y:/ { y = $NF }
            /^  Width:/ { w = $NF }
            /^  Height:/ { h = $NF }
            /Map State: IsViewable/ { shown = 1 }
            /Override Redirect State: yes/ { popup = 1 }
            END { if (shown && popup && h >= 40) print id, x, y, w, h }'
    done
}

no_menu_open() { [ -z "$(open_menus)" ]; }

# The rows of the menu "id x y width height" as the screen shows them, from the top:
# "entry Y LEFT RIGHT" for a line of text, Y its middle and LEFT to RIGHT its extent on
# the screen, and "separator Y" for a thin line across. Ink is whatever differs from the
# menu's commonest colour, its background; the frame is left out. A highlighted entry
# is a tall band of ink, an entry too.
menu_rows() {
    local id x y w h shot="$WORK/menu-rows.png"
    read -r id x y w h <<<"$1"
    import -window root "$shot" 2>/dev/null || return 1
    convert "$shot" -crop "$((w - 6))x$((h - 6))+$((x + 3))+$((y + 3))" +repage -depth 8 txt:- 2>/dev/null \
        | awk -v left=$((x + 3)) -v top=$((y + 3)) -v width=$((w - 6)) '
            NR == 1 { next }
            {
                split($1, p, /[,:]/)
                px = p[1] + 0; py = p[2] + 0
                colour[px, py] = $3; count[$3]++
                if (py > rows) rows = py
            }
            END {
                for (c in count) if (count[c] > most) { most = count[c]; background = c }
                band = 0
                for (py = 0; py <= rows + 1; py++) {
                    ink = 0; lo = -1; hi = -1
                    if (py <= rows)
                        for (px = 0; px < width; px++)
                            if (colour[px, py] != background) { ink++; if (lo < 0) lo = px; hi = px }
                    if (ink > 0) {
                        if (!band) { band = 1; from = py; wide = 0; l = lo; r = hi }
                        if (ink > wide) wide = ink
                        if (lo < l) l = lo
                        if (hi > r) r = hi
                    } else if (band) {
                        band = 0
                        if (py - from <= 3 && wide >= 0.6 * width)
                            print "separator", top + int((from + py - 1) / 2)
                        else if (py - from >= 5)
                            print "entry", top + int((from + py - 1) / 2), left + l, left + r
                    }
                }
            }'
}

# Whether a menu is open and the screen shows the open menus as at the last call, so
# they are drawn; sets MENUS (open_menus), MENU (the first) and MENU_ROWS (its rows).
MENU_SEEN=""
menu_settled() {
    MENUS=$(open_menus)
    [ -n "$MENUS" ] || { MENU_SEEN=""; return 1; }
    MENU=$(head -n 1 <<<"$MENUS")
    MENU_ROWS=$(menu_rows "$MENU") || return 1
    local seen="$MENUS
$MENU_ROWS"
    [ "$seen" = "$MENU_SEEN" ] && [ -n "$MENU_ROWS" ] && return 0
    MENU_SEEN="$seen"
    return 1
}

# Waits for the menu that a right click opens, and checks that it is the only one and
# Solvane's: three entries, the first set apart by a separator. Sets MENU and MENU_ROWS.
wait_for_solvane_menu() {
    MENU_SEEN=""
    # Each look takes a screenshot: under a heavy load one may take seconds.
    wait_for 30 menu_settled || fail "no menu opened (last seen: $(tr '\n' ';' <<<"$MENU_SEEN")); windows: $(window_names)"
    [ "$(wc -l <<<"$MENUS")" -eq 1 ] || fail "more than one menu is open: $(tr '\n' ';' <<<"$MENUS")"
    [ "$(awk '{ printf "%s ", $1 }' <<<"$MENU_ROWS")" = "entry separator entry entry " ] \
        || fail "the menu is not Solvane's three entries with a separator after the first: $(tr '\n' ';' <<<"$MENU_ROWS")"
}

# Chooses an entry of the open menu as the screen shows it: "Maximize" (the first),
# "About" (the second) or "Close" (the third), and waits until the menu has closed. A
# menu may not take a click that comes just after it has opened as a choice: the click
# is repeated while the menu stays open.
click_menu_item() {
    local n ex ey attempt
    case "$1" in
    Maximize) n=1 ;;
    About) n=2 ;;
    Close) n=3 ;;
    *) fail "no menu item $1" ;;
    esac
    [ -n "${MENU_ROWS:-}" ] || wait_for_solvane_menu
    read -r ex ey <<<"$(awk -v n="$n" '$1 == "entry" && ++i == n { print int(($3 + $4) / 2), $2 }' <<<"$MENU_ROWS")"
    [ -n "$ey" ] || fail "the menu has no entry $n: $MENU_ROWS"
    MENU_ROWS=""
    for attempt in 1 2 3 4; do
        xdotool mousemove "$ex" "$ey"
        xdotool click 1
        wait_for 3 no_menu_open && return 0
    done
    fail "the menu stayed open after $1 was clicked: $(open_menus)"
}

# ---- Screenshots ----------------------------------------------------------------------
# Checks of what is drawn compare areas of screenshots (changed or not) and look for
# colours in them; none counts pixels against a number that fits one run.

# The clock window's fields in its own coordinates.
TIME_FIELD="65x20+56+40"
START_FIELD="65x20+56+80"

# Saves a screenshot of the whole screen, for a person to look at.
screenshot() {
    if command -v import >/dev/null 2>&1; then
        import -window root "$1" 2>/dev/null || true
    fi
}

# Saves what window $1 shows to $2; false when it cannot.
window_shot() {
    import -window "$1" "$2" 2>/dev/null
}

# The colour of one screen pixel of a screenshot, as ImageMagick writes it: srgb(r,g,b).
pixel_at() {
    convert "$1" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null | sed 's/^srgba\?(\([0-9]*,[0-9]*,[0-9]*\).*/srgb(\1)/'
}

# Whether the area WxH+X+Y differs between screenshots $1 and $2; false when either
# cannot be read.
region_differs() {
    local first second
    first=$(convert "$1" -crop "$3" +repage -format '%#' info: 2>/dev/null) || return 1
    second=$(convert "$2" -crop "$3" +repage -format '%#' info: 2>/dev/null) || return 1
    [ -n "$first" ] && [ -n "$second" ] && [ "$first" != "$second" ]
}

# How close the area $2 of screenshot $1 comes to the colour $3: the smallest, over its
# pixels, of the largest channel difference, from 0 (the colour is there) to 1; or, with
# an ImageMagick format as $4, that of the difference image (minima is the distance).
colour_distance() {
    convert "$1" -crop "$2" +repage -alpha off \( +clone -fill "$3" -colorize 100 \) \
        -compose difference -composite -separate -evaluate-sequence max -format "${4:-%[fx:minima]}" info: 2>/dev/null
}

# Whether the area $2 of screenshot $1 shows each of the colours after it (a name or
# #RRGGBB), each within a tenth of full strength: smoothed text keeps its own colour in
# the middle of its strokes.
region_has_colours() {
    local shot="$1" area="$2" colour
    shift 2
    for colour in "$@"; do
        [ "$(colour_distance "$shot" "$area" "$colour" '%[fx:minima <= 0.1]')" = 1 ] || return 1
    done
}

# Whether a new screenshot $2 of the clock window shows text, lime on black, in its
# field $1 (TIME_FIELD or START_FIELD), as the default colours draw it.
clock_field_drawn() {
    window_shot "$SOLVANE_WINDOW" "$2" && region_has_colours "$2" "$1" lime black
}

# The rows of text in area $2 of screenshot $1, dark on a light ground as a menu draws
# it, from top to bottom: "top bottom" a line, in the area's coordinates. The area's
# frame is left out, and so is anything lighter than half strength, such as a separator.
text_rows() {
    convert "$1" -crop "$2" +repage -shave 3x1 -colorspace gray -negate -threshold 50% -scale '1x!' -depth 8 \
        -compress none pgm:- 2>/dev/null | tail -n +4 | tr -s ' \n' '\n\n' | grep . |
        awk '{ row = NR; if ($1 > 0 && !inside) { top = row; inside = 1 } if ($1 == 0 && inside) { print top, row - 1; inside = 0 } }
             END { if (inside) print top, row }'
}

# Whether a new screenshot $3 of window $1 differs from screenshot $4 in area $2.
window_region_changed() {
    window_shot "$1" "$3" && region_differs "$4" "$3" "$2"
}

# Waits up to $3 seconds until window $1 shows something else in area $2 than it does
# now; the last screenshot is left in $4 (default $WORK/changed.png).
wait_for_window_change() {
    local window="$1" area="$2" limit="$3" after="${4:-$WORK/changed.png}" before="$WORK/before-change.png"
    window_shot "$window" "$before" || return 1
    wait_for "$limit" window_region_changed "$window" "$area" "$after" "$before"
}

# The number of pixels of area WxH+X+Y of a screenshot that have exactly the colour
# #RRGGBB, measured by ImageMagick. Kept for scripts that used it; a check asks for a
# colour being there (region_has_colours) rather than for a count.
count_colour() {
    convert "$1" -crop "$2" +repage -alpha off \( +clone -fill "$3" -colorize 100 \) -compose difference \
        -composite -separate -evaluate-sequence max -fx 'u == 0' -format '%[fx:round(mean * w * h)]' info: \
        2>/dev/null || echo 0
}

# The pixels of area $2 of screenshot $1 that show lime text on black: green at half
# strength or more, red and blue low. Kept for scripts that used it, as count_colour.
count_lime() {
    convert "$1" -crop "$2" +repage -alpha off -fx 'g >= 0.5 && r < 0.25 && b < 0.25' \
        -format '%[fx:round(mean * w * h)]' info: 2>/dev/null || echo 0
}

# ---- Wayland --------------------------------------------------------------------------

# A private XDG_RUNTIME_DIR, weston's settings (a plain background, no panel, no
# animations) in $WORK/weston.ini, and WAYLAND_DISPLAY naming the socket to come.
weston_setup() {
    export XDG_RUNTIME_DIR="$WORK/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    unset QT_QPA_PLATFORM
    cat >"$WORK/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xff204060
panel-position=none
startup-animation=none
animation=none
focus-animation=none
INI
    export WAYLAND_DISPLAY="solvane-test-$$"
}

# Starts weston with its headless backend on a private socket, with no X display, and
# a plain background so that a screenshot shows only the windows; sets WAYLAND_DISPLAY.
start_weston() {
    require weston weston-screenshooter
    unset DISPLAY
    weston_setup
    weston --backend=headless-backend.so --use-pixman --width=800 --height=600 --debug \
        --config="$WORK/weston.ini" --socket="$WAYLAND_DISPLAY" >"$WORK/weston.log" 2>&1 &
    PIDS+=($!)
    wait_for 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start: $(cat "$WORK/weston.log")"
}

# Saves a screenshot of weston's output to $1.
wayland_screenshot() {
    local dir="$WORK/shots"
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && timeout 20 weston-screenshooter >/dev/null 2>&1) || fail "weston-screenshooter failed"
    mv "$dir"/*.png "$1"
}

# Starts weston with its X11 backend as a client of a private Xvfb: its output is one
# 800x600 window there, and it turns the X pointer's events in that window into Wayland
# input, so xdotool on that X display drives Wayland clients. Weston logs every request
# it receives (WAYLAND_DEBUG=server) to $WORK/weston.log. Sets WAYLAND_DISPLAY, WESTON_X
# (the X display), WESTON_WINDOW and its place WESTON_LEFT, WESTON_TOP; DISPLAY is unset.
start_weston_x11() {
    require weston xdotool import
    start_xvfb
    WESTON_X="$DISPLAY"
    unset DISPLAY
    weston_setup
    DISPLAY="$WESTON_X" WAYLAND_DEBUG=server weston --backend=x11-backend.so --use-pixman \
        --width=800 --height=600 --config="$WORK/weston.ini" --socket="$WAYLAND_DISPLAY" >"$WORK/weston.log" 2>&1 &
    PIDS+=($!)
    wait_for 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start: $(tail "$WORK/weston.log")"
    wait_for 20 bash -c "DISPLAY='$WESTON_X' xdotool search --onlyvisible --class '^Weston Compositor$' >/dev/null 2>&1" \
        || fail "weston's output window did not appear: $(tail "$WORK/weston.log")"
    WESTON_WINDOW=$(DISPLAY="$WESTON_X" xdotool search --onlyvisible --class '^Weston Compositor$' | head -n 1)
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(DISPLAY="$WESTON_X" xdotool getwindowgeometry --shell "$WESTON_WINDOW")"
    [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "weston's output window is ${WIDTH}x$HEIGHT"
    WESTON_LEFT=$X
    WESTON_TOP=$Y
}

weston_xdotool() {
    DISPLAY="$WESTON_X" xdotool "$@"
}

# Puts weston's pointer at (x, y) of its output. Weston's X11 backend reads a motion as
# relative to the last place it knew, but takes the place where the pointer enters its
# window as it stands: so the X pointer leaves the window first and enters it there.
weston_pointer_at() {
    weston_xdotool mousemove $((WESTON_LEFT + 810)) $((WESTON_TOP + 610))
    weston_xdotool mousemove $((WESTON_LEFT + $1)) $((WESTON_TOP + $2))
}

# Moves the held pointer by (dx, dy) from (x, y) of the output in four steps, as a hand
# would; the steps stay inside the output, so weston follows them exactly.
weston_pointer_steps() {
    local x="$1" y="$2" dx="$3" dy="$4" step
    for step in 1 2 3 4; do
        weston_xdotool mousemove $((WESTON_LEFT + x + dx * step / 4)) $((WESTON_TOP + y + dy * step / 4))
    done
}

# Saves weston's output to $1. Weston draws its pointer into the output: it is put in the
# bottom-right corner first, which output_box leaves out. Weston may not have drawn it
# there yet, so a check of a screenshot waits for what it expects.
weston_output_shot() {
    weston_pointer_at 799 599
    DISPLAY="$WESTON_X" import -window "$WESTON_WINDOW" "$1" 2>/dev/null || fail "no screenshot of weston's output"
}

# The box of everything on a screenshot of weston's output that is not its plain
# background nor the pointer in the corner, as "width height left top"; "0 0 0 0" when
# nothing is there.
output_box() {
    local box
    box=$(convert "$1" -fill '#204060' -draw 'rectangle 768,568 799,599' -trim -format '%w %h %X %Y' info: 2>/dev/null \
        | tr -d '+')
    case "$box" in
    "1 1 -1 -1" | "") echo "0 0 0 0" ;;
    *) echo "$box" ;;
    esac
}
