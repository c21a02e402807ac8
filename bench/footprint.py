#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

"""Footprint of running programs from /proc: RSS and PSS, then processor time and
wake-ups (context switches of all threads) over an idle interval.
  footprint.py [--rss-to=NAME] SECONDS NAME=PID...
  footprint.py --wakeups SECONDS NAME=PID...
The first program is the reference of the ratios; --rss-to adds the RSS of each to that
of the program NAME. --wakeups prints only the wake-ups, of each program and of each of
its threads by name: the voluntary context switches (each a sleep that ended), the
nonvoluntary ones (taken off a processor while it could run) and their sum, and the
times it was put on a processor (the third field of schedstat)."""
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


def thread_counts(pid):
    """Per thread: (name, processor ns, voluntary and nonvoluntary context switches, runs)."""
    result = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns, _, runs = (int(field) for field in f.read().split()[:3])
            switches = {}
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    key, _, value = line.partition(":")
                    if key in ("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"):
                        switches[key] = int(value)
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
        except FileNotFoundError:
            continue
        result[tid] = (name, ns, switches["voluntary_ctxt_switches"], switches["nonvoluntary_ctxt_switches"], runs)
    return result


def threads(pid):
    """Per thread: (name, processor ns, context switches)."""
    return {tid: (name, ns, vol + nonvol) for tid, (name, ns, vol, nonvol, _) in thread_counts(pid).items()}


def wakeups(seconds, programs):
    """Prints the wake-ups a second of each program and of each of its threads, by name
    (threads of one name summed, their number given; the main thread apart); a thread
    that started during the interval counts from zero, one that ended during it not at
    all."""
    before = {name: thread_counts(pid) for name, pid in programs}
    time.sleep(seconds)
    after = {name: thread_counts(pid) for name, pid in programs}
    heads = ["voluntary", "nonvol.", "sum", "runs"]
    width = max(40, max(len(name) for name, _ in programs) + 16)
    print(f"{'wake-ups a second':<{width}}" + "".join(f"{h:>11}" for h in heads))
    for name, pid in programs:
        by_name = {}
        for tid in set(before[name]) | set(after[name]):
            b = before[name].get(tid)
            a = after[name].get(tid, b)
            b = b or (a[0], 0, 0, 0, 0)
            label = f"{a[0]} (main thread)" if tid == pid else a[0]
            counts = by_name.setdefault(label, [0, 0, 0, 0])
            counts[0] += 1
            counts[1] += a[2] - b[2]
            counts[2] += a[3] - b[3]
            counts[3] += a[4] - b[4]
        total = [sum(c[i] for c in by_name.values()) for i in range(4)]

        def row(label, c):
            rates = [c[1] / seconds, c[2] / seconds, (c[1] + c[2]) / seconds, c[3] / seconds]
            return f"{label:<{width}}" + "".join(f"{r:>11.2f}" for r in rates)

        print(row(f"{name} (threads: {total[0]})", total))
        for thread, c in sorted(by_name.items(), key=lambda item: -(item[1][1] + item[1][2])):
            print(row(f"  {thread}" + (f" (x{c[0]})" if c[0] > 1 else ""), c))


def main():
    args = sys.argv[1:]
    if args and args[0] == "--wakeups":
        wakeups(float(args[1]), [spec.split("=", 1) for spec in args[2:]])
        return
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
