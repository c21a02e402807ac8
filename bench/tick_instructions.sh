#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Instructions a tick costs, counted by callgrind: the real Solvane on Xvfb, idle (a
# start time that never comes), counters zeroed WARMUP seconds after the window is mapped
# (by default once the seconds have shown every digit, so the glyph pictures Qt keeps
# are drawn), then dumped after SECONDS of ticking. Prints the instructions per tick (the dump's total over the calls
# of the tick handler) and the share spent painting the clock fields.
#   bench/tick_instructions.sh [SECONDS] [WARMUP]    (default 40 65)
# With SOLVANE_BENCH_KEEP=DIR the callgrind dump and its annotation are copied to DIR.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
DURATION="${1:-40}"
WARMUP="${2:-65}"
bench_build
bench_display

out="$WORK/callgrind.out"
XDG_CONFIG_HOME="$(idle_config)" valgrind --tool=callgrind --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$out" "$BUILD/bin/solvane" 2>>"$WORK/valgrind.log" &
pid=$!
PIDS+=("$pid")
window_named 180 '^Solvane$' >/dev/null
# Past start-up and its first repaints, so only the ticks count.
echo "warming up for $WARMUP s" >&2
sleep "$WARMUP"
callgrind_control -z "$pid" >/dev/null
echo "counting $DURATION s of ticks" >&2
sleep "$DURATION"
callgrind_control -d "$pid" >/dev/null
dump=$(ls -t "$out".* 2>/dev/null | head -n 1)
[ -n "$dump" ] || { echo "callgrind wrote no dump" >&2; exit 1; }
callgrind_annotate --inclusive=yes "$dump" >"$WORK/annotate" 2>/dev/null || true
if [ -n "${SOLVANE_BENCH_KEEP:-}" ]; then
    mkdir -p "$SOLVANE_BENCH_KEEP"
    cp "$dump" "$WORK/annotate" "$SOLVANE_BENCH_KEEP/"
fi

/usr/bin/python3 - "$dump" "$WORK/annotate" "$WARMUP" <<'PY'
import re, sys
dump, annotate = sys.argv[1], sys.argv[2]
total, ticks, target = 0, 0, None
with open(dump, errors="replace") as f:
    for line in f:
        # The summary is the dump's cost since the counters were zeroed.
        if line.startswith("summary:"):
            total = int(line.split()[1])
        elif line.startswith("cfn="):
            target = line[4:].strip()
        elif line.startswith("calls=") and target and target.startswith("TForm1::Timer1Timer"):
            ticks += int(line[6:].split()[0])
if not ticks:
    sys.exit("no tick in the dump")
print(f"ticks counted: {ticks}, from {sys.argv[3]} s after the window was mapped")
print(f"instructions per tick: {total / ticks / 1000:.1f} k (all of the process, {total} in all)")
painted = 0
with open(annotate, errors="replace") as f:
    for line in f:
        m = re.match(r"\s*([\d,]+)\s.*[:\s](LabelControl|QLabel)::paintEvent\(", line)
        if m:
            painted = max(painted, int(m.group(1).replace(",", "")))
print(f"of which painting the clock fields: {painted / ticks / 1000:.1f} k")
PY
