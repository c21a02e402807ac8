#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Memory against skin size: Solvane's RSS and PSS under Xvfb, 3 s after its window is
# mapped, with the default skin and with a skin of four 4096 x 4096 bitmaps (the largest
# the bitmap check accepts). RUNS starts of each; prints the medians.
#   bench/skin_footprint.sh [RUNS]     (default 3)
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
RUNS="${1:-3}"
bench_build
bench_display

big="$WORK/big-skin"
mkdir -p "$big"
/usr/bin/python3 - "$big" <<'PY'
import struct, sys
side = 4096
row = bytes((x * 7) & 0xFF for x in range(side * 3))
pixels = row * side
for name in ("header.bmp", "Min.bmp", "Close.bmp", "Back.bmp"):
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(f"{sys.argv[1]}/{name}", "wb") as f:
        f.write(header + info + pixels)
PY

# Prints "RSS PSS" in kB of one start with the settings directory $1.
measure() {
    XDG_CONFIG_HOME="$1" "$BUILD/bin/solvane" 2>>"$WORK/solvane.log" &
    local pid=$!
    PIDS+=("$pid")
    window_named 30 '^Solvane$' >/dev/null
    sleep 3
    awk '/^Rss:/ { rss = $2 } /^Pss:/ { pss = $2 } END { print rss, pss }' "/proc/$pid/smaps_rollup"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

default_config="$(idle_config)"
big_config="$(idle_config)"
printf 'skindir="%s"\n' "$big" >>"$big_config/quorvel.ini"
for i in $(seq "$RUNS"); do
    measure "$default_config" >>"$WORK/default"
    measure "$big_config" >>"$WORK/big"
done

echo
echo "RSS / PSS 3 s after the window is mapped, median of $RUNS starts each ($(nproc) cores)"
/usr/bin/python3 - "$WORK/default" "$WORK/big" <<'PY'
import statistics, sys
rows = []
for label, path in (("default skin", sys.argv[1]), ("four 4096 x 4096 bitmaps", sys.argv[2])):
    values = [tuple(map(int, line.split())) for line in open(path) if line.strip()]
    rss = statistics.median(v[0] for v in values) / 1024
    pss = statistics.median(v[1] for v in values) / 1024
    rows.append((label, rss, pss))
    print(f"  {label:<26} RSS {rss:6.1f} MB   PSS {pss:6.1f} MB")
print(f"  difference                 RSS {rows[1][1] - rows[0][1]:+6.1f} MB   PSS {rows[1][2] - rows[0][2]:+6.1f} MB")
PY
