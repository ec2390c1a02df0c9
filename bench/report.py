#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Time and peak memory of quorvel-report against `cat` of the same file.

For each size (1,000, 100,000 and 1,000,000 result lines by default) a data file is generated
once, read once to have it in the page cache, and then `cat FILE > /dev/null`, the CSV table
(`quorvel-report FILE > /dev/null`) and the HTML page (`quorvel-report --html OUT FILE`) are
run alternately, ROUNDS times each. Printed: the median wall time with its ratio to `cat`,
the median CPU time (user + system) and the median peak resident memory of each. Needs GNU
time (/usr/bin/time, package `time`).

    python3 bench/report.py build/report/quorvel-report
    SIZES=1000,100000 ROUNDS=5 python3 bench/report.py build/report/quorvel-report
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

LISTS = [b"English 5K", b"Fran\xe7ais 5K", b"Fran\xe7ais 5Kv", b"Castellano 5K",
         b"Castellano 5Kv", b"Portugues 5K", b"Portugues 5Kv", b"Svensk 5k"]
FIRST = [b"Ann", b"Bob", b"Ren\xe9e", b"Jos\xe9", b"\xc9lodie", b"Bj\xf6rn", b"Mar\xeda", b"Li"]
LAST = [b"Martin", b"Mu\xf1oz", b"Smith", b"Dupont", b"Andersson", b"Silva", b"O'Neil"]


def result_line(rng):
    counts = [rng.randint(0, 20) for _ in range(6)]  # c0 .. c5
    raw = 50 * sum(counts[1:])
    adjusted = 50 * sum(max(c - counts[0], 0) for c in counts[1:])
    name = rng.choice(FIRST) + b" " + rng.choice(LAST)
    if rng.random() < 0.3:
        name += b" "  # the blank a click in the name box leaves
    bands = b" ".join(str(c).encode() for c in counts[1:])
    return b"%s: %d: %d: %s %s: %d \r\n" % (name, raw, adjusted, rng.choice(LISTS), bands,
                                            counts[0])


def generate(path, lines):
    rng = random.Random(lines)
    with open(path, "wb") as out:
        block = []
        for i in range(lines):
            block.append(result_line(rng))
            if len(block) == 10000:
                out.write(b"".join(block))
                block = []
        out.write(b"".join(block))


def measure(command, folder):
    """Wall seconds, CPU seconds and peak resident memory in MiB of one run, its output thrown
    away. GNU time reports the peak memory: a child started from Python itself would count
    Python's own memory in its peak."""
    figures = os.path.join(folder, "time.txt")
    with open(os.devnull, "wb") as devnull:
        start = time.perf_counter()
        status = subprocess.call(["/usr/bin/time", "-f", "%U %S %M", "-o", figures] + command,
                                 stdout=devnull, stderr=devnull)
        seconds = time.perf_counter() - start
    if status != 0:
        sys.exit("failed: %s" % " ".join(command))
    with open(figures) as f:
        user, system, kib = f.read().split()[-3:]
    return seconds, float(user) + float(system), int(kib) / 1024.0


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    report = sys.argv[1]
    sizes = [int(s) for s in os.environ.get("SIZES", "1000,100000,1000000").split(",")]
    rounds = int(os.environ.get("ROUNDS", "7"))
    print("| lines | file | run | median time | time / cat | median CPU | median peak RSS |")
    print("| ---: | ---: | --- | ---: | ---: | ---: | ---: |")
    with tempfile.TemporaryDirectory() as folder:
        for lines in sizes:
            data = os.path.join(folder, "quorvel_dat_%d.txt" % lines)
            html = os.path.join(folder, "report_%d.html" % lines)
            generate(data, lines)
            commands = {
                "cat": ["cat", data],
                "CSV": [report, data],
                "HTML": [report, "--html", html, data],
            }
            for command in commands.values():  # into the cache, and a first run to warm up
                measure(command, folder)
            times = {name: [] for name in commands}
            cpu = {name: [] for name in commands}
            memory = {name: [] for name in commands}
            for _ in range(rounds):
                for name, command in commands.items():
                    seconds, cpu_seconds, mib = measure(command, folder)
                    times[name].append(seconds)
                    cpu[name].append(cpu_seconds)
                    memory[name].append(mib)
            size = os.path.getsize(data) / (1024 * 1024)
            cat = statistics.median(times["cat"])
            for name in commands:
                t = statistics.median(times[name])
                print("| %d | %.1f MiB | %s | %.3f s | %.1f | %.2f s | %.1f MiB |" % (
                    lines, size, name, t, t / cat, statistics.median(cpu[name]),
                    statistics.median(memory[name])))
            page = os.path.getsize(html) / (1024 * 1024)
            print("| %d | | HTML page | %.2f MiB | | | |" % (lines, page))


if __name__ == "__main__":
    main()
