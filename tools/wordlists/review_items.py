#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Lists the items of the word files that real use says should be replaced.

    review_items.py [--min-answers N] [--max-yes-share SHARE]
                    [--max-false-alarms N] FILE [FILE ...]

Reads item records (quorvel_items.tsv, as the test program writes them when the
file exists; "-" is standard input) and prints, as tab-separated lines with a
header, the items to replace, with the statistics that quorvel-report --items
shows for them:

- a control item (level 0) taken for a word by more than SHARE of the
  candidates who saw it (default a third), ranked by the lower end of the 95 %
  Wilson interval of its share of yes, the surest false alarms first: so 9 yes
  out of 12 ranks above 1 out of 3;
- any item, word or control item, with a negative item-rest correlation: the
  correlation between answering it right (yes to a word, no to a control item)
  and the number of right answers to the other items of the same test. The
  stronger candidates answer it wrong: a misleading or misspelt word, or a
  control item that able candidates take for a word.

Only valid tests count, by the report's rule: not every answer yes and not every
answer no, fewer than N yes answers to the 20 control items (--max-false-alarms,
default 5), no count above 20. Only items answered at least N times in them
(--min-answers, default 5) are judged. A test read twice (same test_id) counts
once. Exit status 0, or 2 when a file cannot be read or holds no item record.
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


ITEMS_PER_BAND = 20
ITEMS_PER_SET = 6
LEVELS = ("0", "1", "2", "3", "4", "5")
# The normal quantile of a two-sided 95 % interval, as the report uses it.
Z95 = 1.959963984540054


def yes_counts(rows):
    """Yes answers per level 0 to 5."""
    counts = [0] * 6
    for r in rows:
        if r["answer"] == "yes" and r["level"] in LEVELS:
            counts[int(r["level"])] += 1
    return counts


def is_valid(rows, max_false_alarms):
    """The report's rule: not every answer yes (every count at 20) and not every
    answer no, fewer than max_false_alarms false alarms, no count above 20."""
    counts = yes_counts(rows)
    all_yes = all(c >= ITEMS_PER_BAND for c in counts)
    all_no = all(c == 0 for c in counts)
    return not (all_yes or all_no or counts[0] >= max_false_alarms
                or any(c > ITEMS_PER_BAND for c in counts))


def is_right(row):
    """A yes to a word or a no to a control item."""
    return (row["level"] != "0") == (row["answer"] == "yes")


def scored(row):
    """Rows that take part in the right answers: a level 0 to 5 at a position."""
    try:
        return row["level"] in LEVELS and int(row["position"]) >= 1
    except ValueError:
        return False


def correlation(pairs):
    """Pearson correlation of (x, y) pairs; None for fewer than two or when
    either does not vary."""
    n = len(pairs)
    if n < 2:
        return None
    mx = sum(x for x, _ in pairs) / n
    my = sum(y for _, y in pairs) / n
    sxy = sum((x - mx) * (y - my) for x, y in pairs)
    sxx = sum((x - mx) ** 2 for x, _ in pairs)
    syy = sum((y - my) ** 2 for _, y in pairs)
    if sxx <= 1e-12 or syy <= 1e-12:
        return None
    return sxy / math.sqrt(sxx * syy)


def wilson_low(yes, n):
    """The lower end of the 95 % Wilson interval of the share yes / n."""
    if n <= 0:
        return 0.0
    z2 = Z95 * Z95
    centre = (yes + z2 / 2) / (n + z2)
    half = Z95 / (n + z2) * math.sqrt(yes * (n - yes) / n + z2 / 4)
    return max(0.0, centre - half)


def review(tests, min_answers, max_yes_share, max_false_alarms=5):
    """tests: {test_id: [row, ...]}. Returns the lines to print (without the
    header): per list, the control items taken for words, surest first, then
    the items with a negative item-rest correlation, most negative first."""
    answers = defaultdict(list)  # (list, level, item) -> [(right, rest of the right answers)]
    yes = defaultdict(int)
    places = {}
    for rows in tests.values():
        if not is_valid(rows, max_false_alarms):
            continue
        rows = [r for r in rows if scored(r)]
        right_answers = sum(1 for r in rows if is_right(r))
        for r in rows:
            key = (r["list"], r["level"], r["item"])
            right = 1 if is_right(r) else 0
            answers[key].append((right, right_answers - right))
            yes[key] += 1 if r["answer"] == "yes" else 0
            places.setdefault(key, (r["line"], r["slot"]))
    found = []
    for key, pairs in answers.items():
        lst, level, item = key
        n = len(pairs)
        if n < min_answers:
            continue
        share = yes[key] / n
        low = wilson_low(yes[key], n)
        r = correlation(pairs)
        if level == "0" and share > max_yes_share:
            found.append((lst, 0, -low, -share, key, n, share, low, r,
                          "control item taken for a word"))
        elif r is not None and r < 0:
            reason = ("control item taken for a word by abler candidates" if level == "0"
                      else "word said yes to more by weaker candidates")
            found.append((lst, 1, r, 0, key, n, share, low, r, reason))
    found.sort(key=lambda f: f[:4])
    lines = []
    for lst, _, _, _, key, n, share, low, r, reason in found:
        _, level, item = key
        line, slot = places[key]
        lines.append("\t".join([lst, level, item, line, slot, str(n), f"{share:.3f}",
                                f"{low:.3f}", "" if r is None else f"{r:.3f}", reason]))
    return lines


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="+", metavar="FILE")
    parser.add_argument("--min-answers", type=int, default=5)
    parser.add_argument("--max-yes-share", type=float, default=1 / 3)
    parser.add_argument("--max-false-alarms", type=int, default=5)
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

    print("list\tlevel\titem\tline\tslot\tanswers\tyes_share\tyes_share_low\titem_rest\treason")
    for line in review(tests, args.min_answers, args.max_yes_share, args.max_false_alarms):
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
