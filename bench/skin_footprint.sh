#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Start-up and memory against skin size: for the default skin and for skins of four
# square 24-bit bitmaps of each side given (default 512 1024 2048 4096, the largest the
# bitmap check accepts), Solvane's start-up to its first mapped window and its RSS and
# PSS under Xvfb 3 s after that. RUNS starts of each; prints the medians.
#   bench/skin_footprint.sh [RUNS [SIDE...]]     (default 3)
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
RUNS="${1:-3}"
shift || true
SIDES=("$@")
[ ${#SIDES[@]} -gt 0 ] || SIDES=(512 1024 2048 4096)
bench_build
bench_display

# Writes a skin of four side x side bitmaps into $2.
make_skin() {
    mkdir -p "$2"
    /usr/bin/python3 - "$1" "$2" <<'PY'
import struct, sys
side = int(sys.argv[1])
row = bytes((x * 7) & 0xFF for x in range(side * 3))
pixels = row * side
for name in ("header.bmp", "Min.bmp", "Close.bmp", "Back.bmp"):
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(f"{sys.argv[2]}/{name}", "wb") as f:
        f.write(header + info + pixels)
PY
}

# Appends "START_MS RSS_KB PSS_KB" of one start with the settings directory $1 to $2.
measure() {
    local out pid
    out=$(XDG_CONFIG_HOME="$1" "$BUILD/bin/xwatch" map "$BUILD/bin/solvane" 2>>"$WORK/solvane.log")
    pid=$(tail -n 1 <<<"$out")
    PIDS+=("$pid")
    sleep 3
    echo "$(head -n 1 <<<"$out") $(awk '/^Rss:/ { rss = $2 } /^Pss:/ { pss = $2 } END { print rss, pss }' "/proc/$pid/smaps_rollup")" >>"$2"
    kill "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
}

labels=("default skin")
configs=("$(idle_config)")
for side in "${SIDES[@]}"; do
    make_skin "$side" "$WORK/skin-$side"
    config="$(idle_config)"
    printf 'skindir="%s"\n' "$WORK/skin-$side" >>"$config/quorvel.ini"
    labels+=("four $side x $side bitmaps")
    configs+=("$config")
done
# The skins' files on the disk, so that their write-back does not slow the starts.
sync
for i in $(seq "$RUNS"); do
    for k in "${!configs[@]}"; do
        measure "${configs[$k]}" "$WORK/figures-$k"
    done
done

echo
echo "Start-up to the first map and RSS / PSS 3 s after it, median of $RUNS starts each ($(nproc) cores)"
args=()
for k in "${!labels[@]}"; do
    args+=("${labels[$k]}" "$WORK/figures-$k")
done
/usr/bin/python3 - "${args[@]}" <<'PY'
import statistics, sys
rows = []
pairs = list(zip(sys.argv[1::2], sys.argv[2::2]))
for label, path in pairs:
    values = [tuple(map(float, line.split())) for line in open(path) if line.strip()]
    start = statistics.median(v[0] for v in values)
    rss = statistics.median(v[1] for v in values) / 1024
    pss = statistics.median(v[2] for v in values) / 1024
    rows.append((label, start, rss, pss))
base = rows[0]
for label, start, rss, pss in rows:
    print(f"  {label:<28} start-up {start:7.1f} ms ({start / base[1]:4.2f}x)   "
          f"RSS {rss:6.1f} MB ({rss - base[2]:+6.1f})   PSS {pss:6.1f} MB ({pss - base[3]:+6.1f})")
PY
