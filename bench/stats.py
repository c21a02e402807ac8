#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

"""Prints min, median, p90, p99 and max of named series side by side, with the ratio
of each to the first (the reference) series; with --diff also the difference of each
median to the reference's.
  stats.py [--diff] UNIT NAME=FILE [NAME=FILE...]   one number a line in each FILE"""
import math
import sys


def percentile(values, p):
    # Nearest rank: the smallest value with at least p % of the values at or below it.
    rank = max(1, math.ceil(p / 100 * len(values)))
    return values[rank - 1]


def summary(values):
    values = sorted(values)
    n = len(values)
    median = values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2
    return [values[0], median, percentile(values, 90), percentile(values, 99), values[-1]]


def main():
    args = sys.argv[1:]
    diff = bool(args) and args[0] == "--diff"
    if diff:
        args.pop(0)
    unit = args[0]
    series = []
    for spec in args[1:]:
        name, path = spec.split("=", 1)
        with open(path) as f:
            values = [float(line) for line in f if line.strip()]
        series.append((name, values))
    heads = ["min", "median", "p90", "p99", "max"]
    print(f"{'(' + unit + ')':<28}{'n':>5}" + "".join(f"{h:>10}" for h in heads) + "   ratio of median, p99"
          + ("; median - the first" if diff else ""))
    reference = None
    for name, values in series:
        if not values:
            print(f"{name:<28}{0:>5}   no values")
            continue
        s = summary(values)
        if reference is None:
            reference = s
        ratios = ""
        if reference is not s:
            ratio = lambda a, b: f"{a / b:.2f}x" if b else "-"
            ratios = f"   {ratio(s[1], reference[1])}, {ratio(s[3], reference[3])}"
            if diff:
                ratios += f"; {s[1] - reference[1]:+.2f} {unit}"
        print(f"{name:<28}{len(values):>5}" + "".join(f"{v:>10.2f}" for v in s) + ratios)


if __name__ == "__main__":
    main()
