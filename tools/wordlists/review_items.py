#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Lists the items of the word files that real use says should be replaced.

    review_items.py [--min-answers N] [--max-false-alarms SHARE] FILE [FILE ...]

Reads item records (quorvel_items.tsv, as the test program writes them when the
file exists; "-" is standard input) and prints, as tab-separated lines with a
header, the items to replace:

- a pseudoword (level 0) said yes to by more than SHARE of the candidates who
  saw it (default a third): candidates take it for a word;
- a word (levels 1-5) whose yes answers go with lower adjusted scores
  (negative point-biserial correlation): the better candidates reject it, so it
  is probably misleading, misspelt or not a word at all.

Only items answered at least N times (default 10) are judged. A test read
twice (same test_id) counts once. Exit status 0, or 2 when a file cannot be
read or holds no item record.
"""

import argparse
import math
import os
import sys
from collections import defaultdict

# The columns of the item record, from the list the test program and the
# report program are built from.
COLUMNS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                            "text", "item_columns.txt")


def read_columns(path=COLUMNS_FILE):
    with open(path, encoding="utf-8") as f:
        return tuple(line.strip() for line in f
                     if line.strip() and not line.startswith("#"))


COLUMNS = read_columns()


def read_rows(stream, where):
    """Yields dicts of the columns, whatever their order; header rows may
    appear anywhere (joined files)."""
    index = {name: i for i, name in enumerate(COLUMNS)}
    for number, raw in enumerate(stream, 1):
        row = raw.rstrip("\r\n").lstrip("\ufeff")
        if not row:
            continue
        fields = row.split("\t")
        if "test_id" in fields:
            if all(name in fields for name in COLUMNS):
                index = {name: fields.index(name) for name in COLUMNS}
            continue
        if len(fields) <= max(index.values()):
            print(f"{where}:{number}: row skipped: {len(fields)} columns", file=sys.stderr)
            continue
        yield {name: fields[i] for name, i in index.items()}


def adjusted_score(rows):
    """50 x the sum over bands 1-5 of max(yes - false alarms, 0), as the test
    computes it."""
    counts = [0] * 6
    for r in rows:
        if r["answer"] == "yes" and r["level"] in ("0", "1", "2", "3", "4", "5"):
            counts[int(r["level"])] += 1
    return 50 * sum(max(counts[k] - counts[0], 0) for k in range(1, 6))


def point_biserial(pairs):
    """Pearson correlation of (0/1, score) pairs; None when either does not vary."""
    n = len(pairs)
    if n < 2:
        return None
    mx = sum(x for x, _ in pairs) / n
    my = sum(y for _, y in pairs) / n
    sxy = sum((x - mx) * (y - my) for x, y in pairs)
    sxx = sum((x - mx) ** 2 for x, _ in pairs)
    syy = sum((y - my) ** 2 for _, y in pairs)
    if sxx == 0 or syy == 0:
        return None
    return sxy / math.sqrt(sxx * syy)


def review(tests, min_answers, max_false_alarms):
    """tests: {test_id: [row, ...]}. Returns the lines to print (without the
    header), most urgent first within each list."""
    answers = defaultdict(list)  # (list, level, item) -> [(yes, score)]
    places = {}
    for rows in tests.values():
        score = adjusted_score(rows)
        for r in rows:
            key = (r["list"], r["level"], r["item"])
            answers[key].append((1 if r["answer"] == "yes" else 0, score))
            places.setdefault(key, (r["line"], r["slot"]))
    found = []
    for (lst, level, item), pairs in answers.items():
        n = len(pairs)
        if n < min_answers:
            continue
        share = sum(x for x, _ in pairs) / n
        if level == "0" and share > max_false_alarms:
            found.append((lst, 0, -share, level, item, n, share, None,
                          "pseudoword taken for a word"))
        elif level in ("1", "2", "3", "4", "5"):
            r = point_biserial(pairs)
            if r is not None and r < 0:
                found.append((lst, 1, r, level, item, n, share, r,
                              "word said yes to more by weaker candidates"))
    found.sort()
    lines = []
    for lst, _, _, level, item, n, share, r, reason in found:
        line, slot = places[(lst, level, item)]
        lines.append("\t".join([lst, level, item, line, slot, str(n), f"{share:.3f}",
                                "" if r is None else f"{r:.3f}", reason]))
    return lines


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="+", metavar="FILE")
    parser.add_argument("--min-answers", type=int, default=10)
    parser.add_argument("--max-false-alarms", type=float, default=1 / 3)
    args = parser.parse_args(argv)

    tests = {}
    for name in args.files:
        try:
            if name == "-":
                rows = list(read_rows(sys.stdin, "(standard input)"))
            else:
                with open(name, encoding="utf-8", errors="replace", newline="") as f:
                    rows = list(read_rows(f, name))
        except OSError as e:
            print(f"{name}: {e.strerror}", file=sys.stderr)
            return 2
        if not rows:
            print(f"{name}: no item record in it", file=sys.stderr)
            return 2
        mine = defaultdict(list)
        for r in rows:
            mine[r["test_id"]].append(r)
        for test_id, test_rows in mine.items():
            tests.setdefault(test_id, test_rows)

    print("list\tlevel\titem\tline\tslot\tanswers\tyes_share\tpoint_biserial\treason")
    for line in review(tests, args.min_answers, args.max_false_alarms):
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
