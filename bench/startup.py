#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up time and peak memory of the real window against an empty window of the same size.

Runs `startup_bench` and `startup_bench empty` alternately, ROUNDS times each, and reports the
median wall time and the median peak resident memory of each, and their ratios. Run it on a
display (under xvfb-run on a machine without one):

    xvfb-run -a -s "-screen 0 1024x768x24" python3 bench/startup.py build/bench/startup_bench
"""
import os
import statistics
import subprocess
import sys
import time

ROUNDS = int(os.environ.get("ROUNDS", "60"))


def run_once(command):
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{' '.join(command)} failed with status {status}")
    return elapsed, usage.ru_maxrss  # kilobytes


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    commands = {"quorvel": [program], "empty": [program, "empty"]}
    for command in commands.values():  # warm the caches once
        run_once(command)
    results = {name: ([], []) for name in commands}
    for _ in range(ROUNDS):
        for name, command in commands.items():
            elapsed, rss = run_once(command)
            results[name][0].append(elapsed)
            results[name][1].append(rss)

    medians = {name: (statistics.median(t), statistics.median(m)) for name, (t, m) in results.items()}
    print(f"{ROUNDS} alternating runs each, platform {os.environ.get('QT_QPA_PLATFORM', 'default')}")
    print(f"{'window':10} {'median start-up':>16} {'median peak RSS':>16}")
    for name, (t, m) in medians.items():
        print(f"{name:10} {t * 1000:13.1f} ms {m / 1024:13.1f} MiB")
    q, e = medians["quorvel"], medians["empty"]
    print(f"ratio      {q[0] / e[0]:16.2f} {q[1] / e[1]:16.2f}   (goals: at most 1.20 and 1.15)")


if __name__ == "__main__":
    main()
