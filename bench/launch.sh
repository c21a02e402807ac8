#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Launch latency: milliseconds from the start minute to the moment the launched program
# runs, for the real solvane binary, for atd (Debian's at) and for the limit, a C program
# that sleeps to the minute with clock_nanosleep(TIMER_ABSTIME) and then forks and execs.
# All three launch the same payload, a shell script appending `date +%s.%N` to a file,
# aimed at the same minutes: ROUNDS minutes with PER_ROUND launches of each.
#   bench/launch.sh [ROUNDS] [PER_ROUND]     (default 3 10: 30 launches of each)
# Solvane runs on the offscreen platform: the launch path does not touch the display.
# The machine's clock is never changed: each round waits for the next minute.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ROUNDS="${1:-3}"
PER_ROUND="${2:-10}"
bench_build

PAYLOAD="$WORK/payload"
printf '#!/bin/sh\ndate +%%s.%%N >>"$1"\n' >"$PAYLOAD"
chmod +x "$PAYLOAD"
mkdir -p "$WORK/out"

# atd for the run, when none runs: started here, stopped at the end.
ATD_PID=""
if ! pgrep -x atd >/dev/null; then
    atd -f &
    ATD_PID=$!
    PIDS+=("$ATD_PID")
    sleep 0.5
fi

for round in $(seq "$ROUNDS"); do
    now=$(date +%s)
    target=$(((now / 60 + 1) * 60))
    [ $((target - now)) -ge 12 ] || target=$((target + 60))
    echo "round $round of $ROUNDS: $PER_ROUND launches each at $(date -d "@$target" +%H:%M:%S)" >&2
    for i in $(seq "$PER_ROUND"); do
        echo "$PAYLOAD $WORK/out/atd.$round" | at -t "$(date -d "@$target" +%Y%m%d%H%M)" 2>/dev/null
    done
    # Everyone in place a few seconds ahead.
    sleep $((target - $(date +%s) - 6))
    round_pids=()
    for i in $(seq "$PER_ROUND"); do
        config="$(mktemp -d "$WORK/config.XXXX")"
        cat >"$config/quorvel.ini" <<STORE
[Options]
hour="$(date -d "@$target" +%-H)"
min="$(date -d "@$target" +%-M)"
file="$PAYLOAD"
params="$WORK/out/solvane.$round"
dir="$WORK"
STORE
        XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=offscreen "$BUILD/bin/solvane" 2>>"$WORK/solvane.log" &
        round_pids+=($!)
        "$BUILD/bin/ref_launch" "$target" "$PAYLOAD" "$WORK/out/ref.$round" &
        round_pids+=($!)
    done
    PIDS+=("${round_pids[@]}")
    sleep $((target - $(date +%s) + 5))
    for pid in "${round_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    for tool in solvane ref atd; do
        [ -f "$WORK/out/$tool.$round" ] || continue
        awk -v t="$target" '{ printf "%.3f\n", ($1 - t) * 1000 }' "$WORK/out/$tool.$round" >>"$WORK/out/$tool.ms"
    done
done
if [ -n "$ATD_PID" ]; then
    kill "$ATD_PID" 2>/dev/null || true
    wait "$ATD_PID" 2>/dev/null || true
fi
touch "$WORK/out/solvane.ms" "$WORK/out/ref.ms" "$WORK/out/atd.ms"

echo
echo "Launch latency, ms after hh:mm:00.000 ($ROUNDS minutes x $PER_ROUND launches of each; $(nproc) cores)"
stats ms "C clock_nanosleep+fork"="$WORK/out/ref.ms" "Solvane"="$WORK/out/solvane.ms" "atd"="$WORK/out/atd.ms"
solvane_max=$(sort -g "$WORK/out/solvane.ms" | tail -n 1)
atd_min=$(sort -g "$WORK/out/atd.ms" | head -n 1)
echo "slowest Solvane launch ${solvane_max:-none} ms; fastest atd launch ${atd_min:-none} ms"
if [ -s "$WORK/solvane.log" ]; then
    echo "solvane wrote:"
    sort "$WORK/solvane.log" | uniq -c
fi
