#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Tests of review_items.py on generated item records with known statistics."""

import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import review_items  # noqa: E402

HEADER = "\t".join(review_items.COLUMNS) + "\n"


def record(candidates, list_name="English 5K"):
    """candidates: one function per candidate, (level, item) -> yes. Each test
    shows 100 words "w1".."w100" (20 per band) and 20 pseudowords "p1".."p20"."""
    rows = []
    for c, says_yes in enumerate(candidates):
        test_id = f"{c:032x}"
        for p in range(1, 121):
            level = (p - 1) // 20 + 1 if p <= 100 else 0
            item = f"w{p}" if p <= 100 else f"p{p - 100}"
            answer = "yes" if says_yes(level, item) else "no"
            rows.append("\t".join([test_id, "2026-12-15T09:30:12.345Z", f"C{c}", list_name,
                                   "9999", str(p), str((p - 1) // 6 + 1), str((p - 1) % 6 + 1),
                                   str(level), item, answer, "800"]))
    return "".join(r + "\n" for r in rows)


def run(*args):
    out = io.StringIO()
    with redirect_stdout(out):
        status = review_items.main(list(args))
    return status, out.getvalue().splitlines()


class ReviewItems(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        return path

    def candidates(self):
        # Candidate c knows the first 20 + 6 c words. p1 is taken for a word by 5 of
        # the 12 (more than a third), p2 by 4 (exactly a third: kept). w99 is said yes
        # to only by the weakest 5 candidates.
        def make(c):
            def says_yes(level, item):
                if item == "p1":
                    return c < 5
                if item == "p2":
                    return c < 4
                if item == "w99":
                    return c < 5
                if level == 0:
                    return False
                return int(item[1:]) <= 20 + 6 * c
            return says_yes
        return [make(c) for c in range(12)]

    def test_lists_pseudowords_over_a_third_and_misleading_words(self):
        path = self.write("items.tsv", HEADER + record(self.candidates()))
        status, lines = run(path)
        self.assertEqual(status, 0)
        self.assertEqual(lines[0].split("\t")[0], "list")
        found = [l.split("\t") for l in lines[1:]]
        self.assertEqual([(f[1], f[2]) for f in found], [("0", "p1"), ("5", "w99")])
        self.assertEqual(found[0][5:7], ["12", "0.417"])
        self.assertEqual(found[0][3:5], ["17", "5"])
        self.assertLess(float(found[1][7]), 0)

    def test_thresholds_and_repeated_tests(self):
        text = HEADER + record(self.candidates())
        path = self.write("items.tsv", text)
        again = self.write("again.tsv", text)  # the same tests again count once
        _, lines = run("--max-false-alarms", "0.3", path, again)
        self.assertEqual([l.split("\t")[2] for l in lines[1:]], ["p1", "p2", "w99"])
        self.assertEqual(lines[1].split("\t")[5], "12")
        _, lines = run("--min-answers", "13", path)
        self.assertEqual(lines[1:], [])

    def test_unreadable_or_empty_input(self):
        empty = self.write("empty.tsv", HEADER)
        self.assertEqual(run(empty)[0], 2)
        self.assertEqual(run(os.path.join(self.dir.name, "missing.tsv"))[0], 2)


if __name__ == "__main__":
    unittest.main()
