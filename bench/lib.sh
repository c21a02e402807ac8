# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Shared by the benchmark scripts: installs what they need and builds Solvane and the
# bench helpers in build-bench/. The work directory, the cleanup, Xvfb and the window
# look-ups (window_named) come from scripts/x11-lib.sh, shared with the e2e tests.
# Every run has a runtime directory of its own, for the instance locks, and a session bus
# address where none listens, so no bench reaches the user's session.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/deps.sh"
. "$ROOT/scripts/x11-lib.sh"
BUILD="${SOLVANE_BENCH_BUILD_DIR:-$ROOT/build-bench}"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-session-bus"

# Installs the packages, builds Solvane, minimalqt and the C helpers: the launch bench's
# floor and its payload (static, so that nothing but the C library's start runs before
# its clock read), and the X watcher.
bench_build() {
    install_missing "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" >&2
    build_solvane "$BUILD" solvane skins minimalqt >/dev/null
    gcc -O2 -Wall -Wextra -o "$BUILD/bin/launch_floor" "$ROOT/bench/launch_floor.c"
    gcc -O2 -Wall -Wextra -static -o "$BUILD/bin/stamp" "$ROOT/bench/stamp.c"
    gcc -O2 -Wall -Wextra -o "$BUILD/bin/xwatch" "$ROOT/bench/xwatch.c" -lX11 -lXdamage
}

# Starts Xvfb on a free display (no window manager) and exports DISPLAY.
bench_display() {
    start_xvfb
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

# Starts Xvfb with openbox on it, the display of the end-to-end tests (tests/e2e/lib.sh
# start_display), and exports DISPLAY.
bench_desktop() {
    bench_display
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    PIDS+=($!)
    wait_for 60 window_manager_running || fail "openbox did not start: $(cat "$WORK/openbox.log")"
    # Openbox now and then leaves a map request unhandled until its next event; a wait
    # that goes on stirs it with a property change on the root window, which it ignores.
    WAIT_POKE=poke_window_manager
}

window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

poke_window_manager() {
    xprop -root -f SOLVANE_BENCH_POKE 8s -set SOLVANE_BENCH_POKE "$SECONDS" 2>/dev/null || true
}

# Whether process $1 has a visible window (by its _NET_WM_PID).
process_window_shown() {
    [ -n "$(xdotool search --onlyvisible --pid "$1" 2>/dev/null)" ]
}

# A settings directory for one Solvane whose start time never comes; prints its path.
idle_config() {
    local dir
    dir="$(mktemp -d "$WORK/config.XXXX")"
    printf '[Options]\nhour="99"\n' >"$dir/quorvel.ini"
    echo "$dir"
}

stats() {
    /usr/bin/python3 "$ROOT/bench/stats.py" "$@"
}
