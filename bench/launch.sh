#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Launch latency from outside, on a real X display: milliseconds from hh:mm:00.000 to the
# first act of the launched program. Each round aims all of these at the same minute:
#   the floor, a C program that sleeps to the minute with clock_nanosleep(TIMER_ABSTIME)
#     and then posix_spawns the payload (bench/launch_floor.c);
#   Solvane with a small store and Solvane with a 10 MB store (25 000 unknown lines around
#     [Options], whose parse it keeps in memory), each with a settings directory of its
#     own, on Xvfb with openbox, launching the payload through the store (file, params,
#     dir), started a few seconds ahead and shown before the minute;
#   atd (Debian's at), as a further reference, unless --no-atd.
# The payload is bench/stamp.c, a static program whose first act is reading the wall
# clock; it appends the time to the file its argument names.
# Each round waits for the next real minute: the machine's clock is never changed.
#   bench/launch.sh [--rounds N] [--no-atd]     (default 3 rounds; a bare N is --rounds N)
ROUNDS=3
USE_ATD=1
while [ $# -gt 0 ]; do
    case "$1" in
    --rounds)
        ROUNDS="${2:-}"
        shift 2 || shift
        ;;
    --no-atd)
        USE_ATD=
        shift
        ;;
    [0-9]*)
        ROUNDS="$1"
        shift
        ;;
    *)
        echo "usage: bench/launch.sh [--rounds N] [--no-atd]" >&2
        exit 2
        ;;
    esac
done
if ! [[ "$ROUNDS" =~ ^[1-9][0-9]*$ ]]; then
    echo "bench/launch.sh: the number of rounds must be a whole number above 0, not '$ROUNDS'" >&2
    exit 2
fi
# Sourced after the arguments are read: its clean-up reports any other exit as a failure.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The Solvanes start this many seconds before the minute; a round needs a little more.
START_AHEAD=12
LEAD=15

bench_build
bench_desktop
STAMP="$BUILD/bin/stamp"
OUT="$WORK/out"
mkdir -p "$OUT"

# atd for the run, when none runs: started here, stopped at the end. Jobs of a run that
# was cut short are taken back.
AT_JOBS=()
ATD_PID=""
if [ -n "$USE_ATD" ] && ! pgrep -x atd >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then
        atd -f &
        ATD_PID=$!
        PIDS+=("$ATD_PID")
    else
        echo "no atd runs and only root may start one: atd is left out" >&2
        USE_ATD=
    fi
fi
remove_at_jobs() {
    [ ${#AT_JOBS[@]} -eq 0 ] || atrm "${AT_JOBS[@]}" 2>/dev/null || true
}
trap 'status=$?; remove_at_jobs; (exit $status); cleanup' EXIT

# The 10 MB store's padding: 12 500 unknown lines of about 400 bytes before [Options] and
# as many after (the layout of bench/bench_store.cpp).
/usr/bin/python3 - "$WORK/before.pad" "$WORK/after.pad" <<'PY'
import sys
filler = "x" * 380
for path, section in zip(sys.argv[1:], ("Before", "After")):
    with open(path, "w") as f:
        f.write(f"[{section}]\n")
        f.writelines(f'unknown{i}="{filler}"\n' for i in range(12500))
PY

# The [Options] section that launches the payload at epoch second $1, stamping into $2.
options_for() {
    printf '[Options]\nhour="%s"\nmin="%s"\nfile="%s"\nparams="%s"\ndir="%s"\n' \
        "$(date -d "@$1" +%-H)" "$(date -d "@$1" +%-M)" "$STAMP" "$2" "$WORK"
}

sleep_until() {
    local seconds
    seconds=$(awk -v t="$1" -v now="$(date +%s.%N)" 'BEGIN { d = t - now; printf "%.3f", (d > 0 ? d : 0) }')
    sleep "$seconds"
}

process_ended() {
    [ ! -e "/proc/$1" ] || grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null
}

rss_mb() {
    awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null || echo "-"
}

stamped() {
    local file
    for file in "$@"; do
        [ -s "$file" ] || return 1
    done
}

# Milliseconds from epoch second $1 to each stamp in file $2, one a line (nothing if none).
ms_after() {
    [ -s "$2" ] || return 0
    awk -F . -v t="$1" '{ printf "%.3f\n", ($1 - t) * 1000 + $2 / 1e6 }' "$2"
}

tools=(floor small large)
[ -z "$USE_ATD" ] || tools+=(atd)
for tool in "${tools[@]}"; do
    : >"$OUT/$tool.ms"
done
: >"$OUT/rounds"
LOAD_START=$(cut -d ' ' -f 1-3 /proc/loadavg)
for round in $(seq "$ROUNDS"); do
    now=$(date +%s)
    target=$(((now / 60 + 1) * 60))
    [ $((target - now)) -ge $LEAD ] || target=$((target + 60))
    echo "round $round of $ROUNDS: aimed at $(date -d "@$target" +%H:%M:%S)" >&2
    small_config="$WORK/round$round/small"
    large_config="$WORK/round$round/large"
    mkdir -p "$small_config" "$large_config"
    options_for "$target" "$OUT/small.$round" >"$small_config/quorvel.ini"
    { cat "$WORK/before.pad"; options_for "$target" "$OUT/large.$round"; cat "$WORK/after.pad"; } \
        >"$large_config/quorvel.ini"
    if [ -n "$USE_ATD" ]; then
        job=$(printf '%q %q\n' "$STAMP" "$OUT/atd.$round" | at -t "$(date -d "@$target" +%Y%m%d%H%M)" 2>&1 \
            | awk '$1 == "job" { print $2 }' || true)
        [ -z "$job" ] || AT_JOBS+=("$job")
    fi

    sleep_until $((target - START_AHEAD))
    XDG_CONFIG_HOME="$small_config" "$BUILD/bin/solvane" 2>>"$WORK/solvane-small.log" &
    small_pid=$!
    XDG_CONFIG_HOME="$large_config" "$BUILD/bin/solvane" 2>>"$WORK/solvane-large.log" &
    large_pid=$!
    "$BUILD/bin/launch_floor" "$target" "$STAMP" "$OUT/floor.$round" &
    floor_pid=$!
    PIDS+=("$small_pid" "$large_pid" "$floor_pid")
    for pid in "$small_pid" "$large_pid"; do
        wait_for $((START_AHEAD - 3)) process_window_shown "$pid" \
            || echo "round $round: Solvane $pid shows no window $((START_AHEAD - 3)) s after its start" >&2
    done
    sleep_until $((target - 1))
    small_rss=$(rss_mb "$small_pid")
    large_rss=$(rss_mb "$large_pid")

    sleep_until "$target"
    load=$(cut -d ' ' -f 1 /proc/loadavg)
    stamps=("$OUT/floor.$round" "$OUT/small.$round" "$OUT/large.$round")
    [ -z "$USE_ATD" ] || stamps+=("$OUT/atd.$round")
    wait_for 20 stamped "${stamps[@]}" || echo "round $round: not every launch came within 20 s" >&2
    # Solvane ends by itself within 3 s of its launch.
    for pid in "$small_pid" "$large_pid" "$floor_pid"; do
        if ! wait_for 10 process_ended "$pid"; then
            echo "round $round: process $pid had not ended 10 s after the minute; ended now" >&2
            kill "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done

    row="$round $(date -d "@$target" +%H:%M) $load $small_rss $large_rss"
    for tool in "${tools[@]}"; do
        ms_after "$target" "$OUT/$tool.$round" >>"$OUT/$tool.ms"
        count=$(ms_after "$target" "$OUT/$tool.$round" | wc -l)
        [ "$count" -le 1 ] || echo "round $round: $tool launched $count times" >&2
        row+=" $(ms_after "$target" "$OUT/$tool.$round" | head -n 1 | grep . || echo -)"
    done
    echo "$row" >>"$OUT/rounds"
done
LOAD_END=$(cut -d ' ' -f 1-3 /proc/loadavg)
if [ -n "$ATD_PID" ]; then
    kill "$ATD_PID" 2>/dev/null || true
    wait "$ATD_PID" 2>/dev/null || true
fi

echo
echo "Launch latency on Xvfb with openbox, ms after hh:mm:00.000; rounds: $ROUNDS, each with one launch"
echo "of each at the same minute ($(nproc) cores; load average $LOAD_START at the start, $LOAD_END at the end)"
series=("floor (C, posix_spawn)=$OUT/floor.ms" "Solvane, small store=$OUT/small.ms" "Solvane, 10 MB store=$OUT/large.ms")
[ -z "$USE_ATD" ] || series+=("atd=$OUT/atd.ms")
stats --diff ms "${series[@]}"
echo
echo "Each round, ms after the minute, and each launch minus the floor's of the same minute"
/usr/bin/python3 - "$OUT/rounds" "$USE_ATD" <<'PY'
import statistics
import sys

rows = [line.split() for line in open(sys.argv[1])]
names = ["small", "10 MB"] + (["atd"] if sys.argv[2] else [])
head = f"{'round':>5} {'minute':>6} {'load':>5} {'RSS MB small/10 MB':>18} {'floor':>8}"
head += "".join(f" {name:>8}" for name in names)
print(head + "  " + "".join(f" {name + '-floor':>11}" for name in names))
value = lambda text: None if text == "-" else float(text)
diffs = {name: [] for name in names}
for row in rows:
    number, minute, load, small_rss, large_rss = row[:5]
    floor = value(row[5])
    line = f"{number:>5} {minute:>6} {load:>5} {small_rss + ' / ' + large_rss:>18}"
    line += "".join(f" {t:>8}" for t in row[5:]) + "  "
    for name, text in zip(names, row[6:]):
        ms = value(text)
        if floor is None or ms is None:
            line += f" {'-':>11}"
            continue
        diffs[name].append(ms - floor)
        line += f" {ms - floor:>+11.2f}"
    print(line)
labels = {"small": "Solvane with a small store", "10 MB": "Solvane with a 10 MB store", "atd": "atd"}
for name in names:
    d = sorted(diffs[name])
    if d:
        print(f"{labels[name]} minus the floor, same minute: median {statistics.median(d):+.2f} ms "
              f"(min {d[0]:+.2f}, max {d[-1]:+.2f}; rounds: {len(d)})")
PY
for size in small large; do
    if [ -s "$WORK/solvane-$size.log" ]; then
        echo "Solvane with the $size store wrote:"
        sort "$WORK/solvane-$size.log" | uniq -c
    fi
done
