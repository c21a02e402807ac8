#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Memory and start-up against the size of the settings store, under Xvfb: for an idle
# store and stores of 1 KB to 16 MB (unknown lines of about 400 bytes in a section before
# [Options] and one after it, as a user's or another program's additions would be), and a
# 10 MB store whose lines of about 20 bytes are all in [Options], the section the program
# reads. Each is started RUNS times: the milliseconds from start to the first mapped
# window, then RSS and PSS 3 s after it. Prints the medians, and the RSS above the idle
# store's against the file's size.
#   bench/store_footprint.sh [RUNS]     (default 5)
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
RUNS="${1:-5}"
bench_build
bench_display

# A settings directory whose store has about $1 bytes in the shape $2 (sections|options).
store_config() {
    local dir
    dir="$(mktemp -d "$WORK/config.XXXX")"
    /usr/bin/python3 - "$dir/quorvel.ini" "$1" "$2" <<'PY'
import sys
path, size, shape = sys.argv[1], int(sys.argv[2]), sys.argv[3]
idle = '[Options]\nhour="99"\n'
with open(path, "w") as f:
    if shape == "options":
        f.write(idle)
        i = 0
        while f.tell() < size:
            f.write(f'k{i:07}="v{i % 97}"\n')
            i += 1
    else:
        line = lambda i: f'unknown{i}="{"x" * 380}"\n'
        half = max(0, (size - len(idle)) // 2)
        for section in ("Before", "After"):
            f.write(f"[{section}]\n")
            start = f.tell()
            i = 0
            while f.tell() - start < half - 400:
                f.write(line(i))
                i += 1
            if section == "Before":
                f.write(idle)
PY
    echo "$dir"
}

# Appends "MS RSS PSS" (kB) of one start with the settings directory $1 to the file $2.
measure() {
    local out pid
    out=$(XDG_CONFIG_HOME="$1" "$BUILD/bin/xwatch" map "$BUILD/bin/solvane" 2>>"$WORK/solvane.log")
    pid=$(echo "$out" | tail -n 1)
    PIDS+=("$pid")
    sleep 3
    echo "$(echo "$out" | head -n 1) $(awk '/^Rss:/ { rss = $2 } /^Pss:/ { pss = $2 } END { print rss, pss }' \
        "/proc/$pid/smaps_rollup")" >>"$2"
    kill "$pid"
    sleep 0.3
}

rows=(idle:0:sections 1KB:1000:sections 1MB:1000000:sections 4MB:4000000:sections
    10MB:10000000:sections 16MB:16000000:sections "10MB-short":10000000:options)
echo "making the stores" >&2
declare -A configs
for row in "${rows[@]}"; do
    IFS=: read -r name size shape <<<"$row"
    if [ "$name" = idle ]; then configs[$name]="$(idle_config)"; else configs[$name]="$(store_config "$size" "$shape")"; fi
done
echo "starting Solvane $RUNS times on each store" >&2
# A start that is not counted, so that the first counted one finds Qt's files in the cache.
measure "${configs[idle]}" "$WORK/warm-up"
for i in $(seq "$RUNS"); do
    for row in "${rows[@]}"; do
        IFS=: read -r name _ <<<"$row"
        measure "${configs[$name]}" "$WORK/$name"
    done
done

echo
echo "Solvane by store size, median of $RUNS starts each ($(nproc) cores): start-up to the first"
echo "mapped window; RSS and PSS 3 s later; RSS above the idle store's, against the file's size"
/usr/bin/python3 - "$WORK" "${rows[@]}" <<'PY'
import os, statistics, sys
work, rows = sys.argv[1], sys.argv[2:]
base = None
print(f"  {'store':<34} {'bytes':>10} {'start-up':>10} {'RSS':>9} {'PSS':>9} {'RSS above idle':>15}")
for row in rows:
    name, size, shape = row.split(":")
    values = [tuple(map(float, line.split())) for line in open(os.path.join(work, name)) if line.strip()]
    ms = statistics.median(v[0] for v in values)
    rss = statistics.median(v[1] for v in values) / 1024
    pss = statistics.median(v[2] for v in values) / 1024
    if base is None:
        base = (ms, rss)
    label = {"idle": "idle store (two lines)"}.get(name, name + (", short lines in [Options]" if shape == "options" else ""))
    above = rss - base[1]
    ratio = f"{above * 1024 * 1024 / int(size):.2f}x file" if int(size) >= 1000000 else ""
    print(f"  {label:<34} {int(size):>10} {ms:>7.1f} ms {rss:>6.1f} MB {pss:>6.1f} MB {above:>+6.1f} MB {ratio:>8}"
          f"   start-up {ms / base[0]:.2f}x idle")
PY
