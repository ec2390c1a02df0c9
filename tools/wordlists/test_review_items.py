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


def record(candidates, list_name="English 5K", item_at=None):
    """candidates: one function per candidate, (level, item) -> yes. Each test
    shows 100 words "w1".."w100" (20 per band) and 20 control items
    "p1".."p20"; item_at(c, item), when given, names the item that candidate c
    sees in its place."""
    rows = []
    for c, says_yes in enumerate(candidates):
        test_id = f"{c:032x}"
        for p in range(1, 121):
            level = (p - 1) // 20 + 1 if p <= 100 else 0
            item = f"w{p}" if p <= 100 else f"p{p - 100}"
            if item_at:
                item = item_at(c, item)
            answer = "yes" if says_yes(level, item) else "no"
            rows.append("\t".join([test_id, "2026-12-15T09:30:12.345Z", f"C{c}", list_name,
                                   "9999", str(p), str((p - 1) // 6 + 1), str((p - 1) % 6 + 1),
                                   str(level), item, answer, "800"]))
    return "".join(r + "\n" for r in rows)


def knowing(known, yes_to=()):
    """A candidate who says yes to the words w1..w<known> and to the items in
    yes_to, and no to everything else."""
    def says_yes(level, item):
        if item in yes_to:
            return True
        return level > 0 and int(item[1:]) <= known
    return says_yes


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

    def test_lists_controls_over_a_third_and_misleading_words(self):
        path = self.write("items.tsv", HEADER + record(self.candidates()))
        status, lines = run(path)
        self.assertEqual(status, 0)
        self.assertEqual(lines[0].split("\t"),
                         ["list", "level", "item", "line", "slot", "answers", "yes_share",
                          "yes_share_low", "item_rest", "reason"])
        found = [l.split("\t") for l in lines[1:]]
        self.assertEqual([(f[1], f[2]) for f in found], [("0", "p1"), ("5", "w99")])
        self.assertEqual(found[0][3:8], ["17", "5", "12", "0.417", "0.193"])
        self.assertGreater(float(found[0][8]), 0)  # the abler candidates reject p1
        self.assertLess(float(found[1][8]), 0)

    def test_thresholds_and_repeated_tests(self):
        text = HEADER + record(self.candidates())
        path = self.write("items.tsv", text)
        again = self.write("again.tsv", text)  # the same tests again count once
        _, lines = run("--max-yes-share", "0.3", path, again)
        self.assertEqual([l.split("\t")[2] for l in lines[1:]], ["p1", "p2", "w99"])
        self.assertEqual(lines[1].split("\t")[5], "12")
        _, lines = run("--min-answers", "13", path)
        self.assertEqual(lines[1:], [])

    def test_item_rest_worked_by_hand(self):
        # Four candidates know w1..w30, w1..w40, w1..w50 and w1..w60 and say no to every
        # control item; the two weakest also say yes to w99. Leaving w99 out, they have
        # 50, 60, 70 and 80 right answers (their words and the 20 control items), and w99
        # is right for the first two: r = -20 / sqrt(1 x 500) = -0.894. Its share of yes
        # is 2 of 4, at least 0.150 (Wilson, 95 %).
        candidates = [knowing(30, {"w99"}), knowing(40, {"w99"}), knowing(50), knowing(60)]
        path = self.write("items.tsv", HEADER + record(candidates))
        _, lines = run("--min-answers", "4", path)
        self.assertEqual(lines[1:], ["\t".join(
            ["English 5K", "5", "w99", "17", "3", "4", "0.500", "0.150", "-0.894",
             "word said yes to more by weaker candidates"])])
        self.assertAlmostEqual(review_items.correlation([(1, 50), (1, 60), (0, 70), (0, 80)]),
                               -20 / 500 ** 0.5)

    def test_controls_ranked_by_the_lower_wilson_bound_from_enough_answers(self):
        # pY: 9 yes of 12 (75 %, at least 46.8 %); pX: 4 of 5 (80 %, at least 37.6 %);
        # pZ: 2 of 2 (100 %), too few answers to rank. Ranked by share, pX would come first.
        self.assertAlmostEqual(review_items.wilson_low(81, 263), 0.2553, places=4)  # Newcombe
        self.assertAlmostEqual(review_items.wilson_low(9, 12), 0.4677, places=4)
        self.assertAlmostEqual(review_items.wilson_low(4, 5), 0.3755, places=4)

        def item_at(c, item):
            if item == "p1":
                return "pY"
            if item == "p2":
                return "pX" if c < 5 else "pZ" if c >= 10 else "p2"
            return item

        candidates = [knowing(20 + 6 * c, {"pY"} if c >= 3 else set()) for c in range(12)]
        for c in (0, 1, 2, 4):
            candidates[c] = knowing(20 + 6 * c, {"pX"} | ({"pY"} if c >= 3 else set()))
        candidates[10] = knowing(80, {"pY", "pZ"})
        candidates[11] = knowing(86, {"pY", "pZ"})
        path = self.write("items.tsv", HEADER + record(candidates, item_at=item_at))
        _, lines = run(path)
        controls = [l.split("\t") for l in lines[1:] if l.split("\t")[1] == "0"]
        self.assertEqual([(f[2], f[5], f[7]) for f in controls],
                         [("pY", "12", "0.468"), ("pX", "5", "0.376")])
        self.assertNotIn("pZ", [f[2] for f in controls])

    def test_only_valid_tests_count(self):
        # Twelve more tests that make every answer yes, five with five false alarms and one
        # with every answer no: none of them changes what the valid tests say.
        invalid = ([lambda level, item: True] * 12 +
                   [knowing(90, {"p1", "p3", "p4", "p5", "p6"})] * 5 +
                   [lambda level, item: False])
        valid = record(self.candidates())
        with_invalid = valid + record(invalid).replace("0" * 24, "f" * 24)  # ids of their own
        _, expected = run(self.write("valid.tsv", HEADER + valid))
        _, got = run(self.write("all.tsv", HEADER + with_invalid))
        self.assertEqual(got, expected)
        _, counted = run("--max-false-alarms", "6", self.write("all.tsv", HEADER + with_invalid))
        self.assertNotEqual(counted, expected)

    def test_unreadable_or_empty_input(self):
        empty = self.write("empty.tsv", HEADER)
        self.assertEqual(run(empty)[0], 2)
        self.assertEqual(run(os.path.join(self.dir.name, "missing.tsv"))[0], 2)


if __name__ == "__main__":
    unittest.main()
