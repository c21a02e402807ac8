#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The Options dialog opened on a program directory of 100 000 sub-folders: the clock goes
# on while the folder is read. A screen reader's view of the Time field, read every
# 200 ms from the click that opens the dialog until the directory list is full, changes
# every second and never skips one, and Solvane answers every read within a second.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool
start_display
start_accessibility_bus

# In memory where there is a tmpfs: on a disk the folders take seconds to make.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    BIG_PARENT=$(mktemp -d -p /dev/shm)
    trap 'status=$?; rm -rf "$BIG_PARENT"; (exit $status); cleanup' EXIT
else
    BIG_PARENT="$WORK"
fi
BIG="$BIG_PARENT/big"
folders=100000
/usr/bin/python3 -c '
import os, sys
os.mkdir(sys.argv[1])
for i in range(int(sys.argv[2])):
    os.mkdir(os.path.join(sys.argv[1], f"folder{i:06}"))' "$BIG" "$folders"
# The root, the folders of the path and the sub-folders.
entries=$((folders + 1 + $(tr -cd / <<<"$BIG" | wc -c)))

write_store <<STORE
[Options]
hour="$(hour_away)"
dir="$BIG"
STORE
start_solvane
wait_for 20 time_caption_other_than || fail "no Time caption on the accessibility bus"

/usr/bin/python3 "$ATSPI_PROBE" watch Time "Program directory" "$entries" 60 >"$WORK/samples" 2>"$WORK/probe.log" &
probe_pid=$!
PIDS+=("$probe_pid")
wait_for 20 grep -qx ready "$WORK/samples" || fail "the probe did not start: $(cat "$WORK/probe.log")"
xdotool mousemove --window "$SOLVANE_WINDOW" 88 90 click 1
wait "$probe_pid" || fail "the probe failed: $(cat "$WORK/probe.log")"

/usr/bin/python3 - "$WORK/samples" "$entries" <<'PY' || fail "the clock stopped while the folder was read: $(cat "$WORK/samples")"
import sys

rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1]) if line.count("\t") == 2]
samples = [(float(t), caption, int(count)) for t, caption, count in rows]


def seconds(caption):
    h, m, s = (int(caption[i:i + 2]) for i in (0, 3, 6))
    return h * 3600 + m * 60 + s


errors = []
if not samples or samples[-1][2] < int(sys.argv[2]):
    errors.append(f"the list has {samples[-1][2] if samples else 0} of {sys.argv[2]} entries")
longest_gap = max((b[0] - a[0] for a, b in zip(samples, samples[1:])), default=0)
if longest_gap >= 1.0:
    errors.append(f"Solvane took {longest_gap:.2f} s to answer a read")
changes = [samples[0]] + [b for a, b in zip(samples, samples[1:]) if b[1] != a[1]]
for a, b in zip(changes, changes[1:]):
    if (seconds(b[1]) - seconds(a[1])) % 86400 != 1:
        errors.append(f"the Time field went from {a[1]} to {b[1]}")
longest_shown = max((b[0] - a[0] for a, b in zip(changes, changes[1:])), default=0)
if longest_shown > 1.6:
    errors.append(f"a time was shown for {longest_shown:.2f} s")
print(f"{len(samples)} reads over {samples[-1][0]:.1f} s: longest between reads {longest_gap:.2f} s, "
      f"longest shown time {longest_shown:.2f} s, {samples[-1][2]} entries")
for error in errors:
    print(error, file=sys.stderr)
sys.exit(1 if errors else 0)
PY
echo "PASS"
