# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Shared by the benchmark scripts: installs what they need and builds Solvane and the
# bench helpers in build-bench/. The work directory, the cleanup, Xvfb and the window
# look-ups (window_named) come from scripts/x11-lib.sh, shared with the e2e tests.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$ROOT/scripts/deps.sh"
. "$ROOT/scripts/x11-lib.sh"
BUILD="${SOLVANE_BENCH_BUILD_DIR:-$ROOT/build-bench}"

# Installs the packages, builds Solvane, minimalqt and the two C helpers.
bench_build() {
    install_missing "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" >&2
    build_solvane "$BUILD" solvane skins minimalqt >/dev/null
    gcc -O2 -Wall -Wextra -o "$BUILD/bin/ref_launch" "$ROOT/bench/ref_launch.c"
    gcc -O2 -Wall -Wextra -o "$BUILD/bin/xwatch" "$ROOT/bench/xwatch.c" -lX11 -lXdamage
}

# Starts Xvfb on a free display (no window manager) and exports DISPLAY.
bench_display() {
    start_xvfb
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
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
