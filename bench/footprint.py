#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

"""Footprint of running programs from /proc: RSS and PSS, then processor time and
wake-ups (context switches of all threads) over an idle interval.
  footprint.py [--rss-to=NAME] SECONDS NAME=PID...
The first program is the reference of the ratios; --rss-to adds the RSS of each to that
of the program NAME."""
import os
import sys
import time


def memory(pid):
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if parts[0] in ("Rss:", "Pss:"):
                values[parts[0][:-1]] = int(parts[1]) / 1024
    return values["Rss"], values["Pss"]


def threads(pid):
    """Per thread: (name, processor ns, context switches)."""
    result = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            switches = 0
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
        except FileNotFoundError:
            continue
        result[tid] = (name, ns, switches)
    return result


def main():
    args = sys.argv[1:]
    rss_to = None
    if args and args[0].startswith("--rss-to="):
        rss_to = args.pop(0).split("=", 1)[1]
    seconds = float(args[0])
    programs = [spec.split("=", 1) for spec in args[1:]]
    mem = {name: memory(pid) for name, pid in programs}
    before = {name: threads(pid) for name, pid in programs}
    time.sleep(seconds)
    after = {name: threads(pid) for name, pid in programs}

    rows = []
    for name, _ in programs:
        cpu = wakes = 0
        detail = []
        for tid, (tname, ns, sw) in after[name].items():
            ns0, sw0 = before[name].get(tid, (tname, 0, 0))[1:]
            cpu += ns - ns0
            wakes += sw - sw0
            if sw - sw0:
                detail.append(f"{tname}:{(sw - sw0) / seconds:.2f}/s")
        rss, pss = mem[name]
        rows.append((name, rss, pss, cpu / 1e6 * 60 / seconds, wakes / seconds, ", ".join(detail)))
    ref = rows[0]
    width = max(22, max(len(name) for name, _ in programs) + 2)
    print(f"{'':<{width}}{'RSS MB':>9}{'PSS MB':>9}{'CPU ms/min':>12}{'wake-ups/s':>12}   ratios to {ref[0]} (RSS, CPU, wake-ups)")
    for r in rows:
        ratio = lambda a, b: f"{a / b:.2f}x" if b else "-"
        print(f"{r[0]:<{width}}{r[1]:>9.1f}{r[2]:>9.1f}{r[3]:>12.2f}{r[4]:>12.2f}   "
              f"{ratio(r[1], ref[1])}, {ratio(r[3], ref[3])}, {ratio(r[4], ref[4])}")
    if rss_to in mem:
        print(f"RSS against {rss_to}: "
              + ", ".join(f"{r[0]} {r[1] / mem[rss_to][0]:.3f}x" for r in rows if r[0] != rss_to))
    print("wake-ups by thread:")
    for r in rows:
        print(f"  {r[0]}: {r[5] or 'none'}")


if __name__ == "__main__":
    main()
