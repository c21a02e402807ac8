# Shared by the end-to-end tests: a private X server with a window manager, a
# temporary settings directory, and small checks. Source it, then call start_display.
set -euo pipefail

BIN="${SOLVANE_BIN_DIR:?SOLVANE_BIN_DIR must name the bin directory of the build}"
WORK="$(mktemp -d)"
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME"
PIDS=()

cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$WORK/solvane.log" ]; then
        echo "--- what solvane printed:" >&2
        cat "$WORK/solvane.log" >&2
    fi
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

# Starts Xvfb on a free display and openbox on it.
start_display() {
    require Xvfb openbox xprop
    local fifo="$WORK/displayfd"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
    PIDS+=($!)
    local number
    read -r -t 20 number <"$fifo" || fail "Xvfb did not start"
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    PIDS+=($!)
    # Until the window manager has announced itself, a window mapped now may wait unmapped.
    local started=$SECONDS
    wait_for 120 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" \
        || fail "openbox did not start: $(cat "$WORK/openbox.log")"
    [ $((SECONDS - started)) -lt 5 ] || echo "openbox took $((SECONDS - started)) s to start"
}

# Writes the settings store file from standard input.
write_store() {
    cat >"$XDG_CONFIG_HOME/quorvel.ini"
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local limit="$1"
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}

# Saves a screenshot of the whole screen, for a person to look at.
screenshot() {
    if command -v import >/dev/null 2>&1; then
        import -window root "$1" 2>/dev/null || true
    fi
}

# The colour of one screen pixel of a screenshot, as ImageMagick writes it: srgb(r,g,b).
pixel_at() {
    convert "$1" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null | sed 's/^srgba\?(\([0-9]*,[0-9]*,[0-9]*\).*/srgb(\1)/'
}

# Starts solvane and waits for its window; sets SOLVANE_PID and SOLVANE_WINDOW.
start_solvane() {
    "$BIN/solvane" >>"$WORK/solvane.log" 2>&1 &
    SOLVANE_PID=$!
    PIDS+=("$SOLVANE_PID")
    wait_for 30 bash -c "xdotool search --onlyvisible --name '^Solvane$' >/dev/null 2>&1" \
        || fail "no window titled Solvane; windows: $(window_names); solvane $(solvane_state)"
    SOLVANE_WINDOW=$(xdotool search --onlyvisible --name '^Solvane$' | head -n 1)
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

stop_solvane() {
    kill "$SOLVANE_PID" 2>/dev/null || true
    wait "$SOLVANE_PID" 2>/dev/null || true
    wait_for 5 bash -c "! xdotool search --onlyvisible --name '^Solvane$' >/dev/null 2>&1" || true
}
