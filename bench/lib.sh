# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Shared by the benchmark scripts: installs what they need, builds Solvane and the
# bench helpers in build-bench/, starts private X servers, and cleans up after itself.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/deps.sh"
BUILD="${SOLVANE_BENCH_BUILD_DIR:-$ROOT/build-bench}"
WORK="$(mktemp -d)"
PIDS=()

bench_cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap bench_cleanup EXIT

# Installs the packages, builds Solvane, minimalqt and the two C helpers.
bench_build() {
    install_missing "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" >&2
    build_solvane "$BUILD" solvane skins minimalqt >/dev/null
    gcc -O2 -Wall -Wextra -o "$BUILD/bin/ref_launch" "$ROOT/bench/ref_launch.c"
    gcc -O2 -Wall -Wextra -o "$BUILD/bin/xwatch" "$ROOT/bench/xwatch.c" -lX11 -lXdamage
}

# Starts Xvfb on a free display (no window manager) and exports DISPLAY.
bench_display() {
    local fifo="$WORK/displayfd"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
    PIDS+=($!)
    local number
    read -r -t 20 number <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

# A settings directory for one Solvane whose start time never comes; prints its path.
idle_config() {
    local dir
    dir="$(mktemp -d "$WORK/config.XXXX")"
    printf '[Options]\nhour="99"\n' >"$dir/quorvel.ini"
    echo "$dir"
}

# Waits up to $1 seconds for a visible window named $2; prints its id.
window_named() {
    local deadline=$((SECONDS + $1))
    local id
    until id=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -n 1) && [ -n "$id" ]; do
        [ $SECONDS -lt $deadline ] || { echo "no window named $2" >&2; return 1; }
        sleep 0.1
    done
    echo "$id"
}

stats() {
    /usr/bin/python3 "$ROOT/bench/stats.py" "$@"
}
