#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

"""Turns damage events ("WINDOW EPOCH_NS WIDTHxHEIGHT" lines) into the phase of each window's
repaints after the wall-clock second, and counts skipped and repeated seconds: the
second a repaint shows is taken as the one it lands in.
  tickphase.py EVENTS NAME=WINDOW... DIR     writes DIR/NAME.ms, prints the counts"""
import sys

events_path, *specs = sys.argv[1:-1]
out_dir = sys.argv[-1]
names = {hex(int(w, 0)): n for n, w in (spec.split("=", 1) for spec in specs)}
stamps = {window: [] for window in names}
areas = {window: {} for window in names}
with open(events_path) as f:
    for line in f:
        window, stamp, area = line.split()
        window = hex(int(window, 16))
        # A report of no pixels changes nothing on the screen.
        if window in stamps and not area.startswith("0x") and not area.endswith("x0"):
            stamps[window].append(int(stamp))
            areas[window][area] = areas[window].get(area, 0) + 1
for window, name in names.items():
    # The first report is the damage from before the watch began.
    values = sorted(stamps[window])[1:]
    seconds = [v // 1_000_000_000 for v in values]
    repeated = len(seconds) - len(set(seconds))
    distinct = sorted(set(seconds))
    skipped = sum(b - a - 1 for a, b in zip(distinct, distinct[1:]))
    with open(f"{out_dir}/{name}.ms", "w") as out:
        for v in values:
            out.write(f"{(v % 1_000_000_000) / 1e6:.3f}\n")
    span = distinct[-1] - distinct[0] + 1 if distinct else 0
    print(f"{name}: {len(values)} repaints over {span} s, {skipped} skipped, {repeated} repeated seconds;"
          f" areas repainted: {', '.join(f'{a} ({n})' for a, n in sorted(areas[window].items()))}")
