#!/usr/bin/env python3
"""Tests of the builder's own rules that need neither apertium nor hunspell:
sharing ambiguous forms between lemmas, the one-edit neighbourhood, consonant
skeletons, and spreading a band's choices over its ranks."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_wordlists as b  # noqa: E402


class RankLemmasTest(unittest.TestCase):
    # form -> (count, readings); a reading is (lemma, tags)
    FORMS = {
        "see": (1000, [("see", ["vblex", "inf"])]),
        "seen": (400, [("see", ["vblex", "pp"])]),
        "saw": (300, [("saw", ["n", "sg"]), ("see", ["vblex", "past"])]),
        "saws": (5, [("saw", ["n", "pl"])]),
        "peine": (500, [("peine", ["n", "f", "sg"]), ("peiner", ["vblex", "pri", "p3", "sg"])]),
        "peiner": (10, [("peiner", ["vblex", "inf"])]),
        "the": (5000, [("the", ["det", "def"])]),
        "paris": (50, [("Paris", ["np", "loc"])]),
    }

    def setUp(self):
        counts = {f: c for f, (c, _) in self.FORMS.items()}
        analyses = {f: r for f, (_, r) in self.FORMS.items()}
        self.totals, self.shares, self.ranks = b.rank_lemmas(counts, analyses)

    def test_ambiguous_forms_go_mostly_to_the_likelier_lemma(self):
        cases = [
            # form, lemma that must get most of it
            ("saw", ("see", "C")),
            ("peine", ("peine", "C")),
        ]
        for form, key in cases:
            with self.subTest(form):
                self.assertGreater(self.shares[form][key], 0.8)

    def test_function_words_and_names_are_no_content_lemmas(self):
        self.assertIn(("the", "F"), self.ranks)
        self.assertNotIn(("the", "C"), self.ranks)
        self.assertFalse(any(k[0] == "paris" for k in self.ranks))

    def test_ranks_follow_summed_counts(self):
        self.assertLess(self.ranks[("see", "C")], self.ranks[("peine", "C")])
        self.assertLess(self.ranks[("peine", "C")], self.ranks[("saw", "C")])


class NeighboursTest(unittest.TestCase):
    def test_one_edit(self):
        near = b.Neighbours(["house", "garden", "café"])
        cases = [
            ("house", True),    # the word itself
            ("houses", True),   # insertion
            ("hose", True),     # deletion
            ("mouse", True),    # substitution
            ("hosue", True),    # two neighbours swapped
            ("cafe", True),     # accents do not count
            ("hostel", False),
            ("gardnre", False),  # two edits
        ]
        for word, expected in cases:
            with self.subTest(word):
                self.assertEqual(near.near(word), expected)


class SkeletonAndClustersTest(unittest.TestCase):
    def test_skeleton_ignores_vowels_and_accents(self):
        self.assertEqual(b.skeleton("tamperatoro", "aeiou"), b.skeleton("temperatura", "aeiou"))
        self.assertEqual(b.skeleton("mélodie", "aeiouyé"), "mld")

    def test_clusters(self):
        self.assertEqual(b.clusters("street", "aeiou"), [("C", "str"), ("V", "ee"), ("C", "t")])

    def test_contains_word(self):
        self.assertTrue(b.contains_word("bratalent", {"talent"}, 5))
        self.assertFalse(b.contains_word("talen", {"talent"}, 5))


class SpreadTest(unittest.TestCase):
    def test_spread_is_even_and_stable_under_a_strike(self):
        items = [(r, f"w{r}") for r in range(1001, 2001, 3)]
        chosen = b.spread(items, 100, 1000, 2000)
        self.assertEqual(len(chosen), 100)
        mean = sum(r for r, _ in chosen) / 100
        self.assertAlmostEqual(mean, 1500, delta=5)
        struck = chosen[40]
        again = b.spread([it for it in items if it != struck], 100, 1000, 2000)
        self.assertEqual(len(set(chosen) - set(again)), 1)

    def test_too_few_items_fail(self):
        with self.assertRaises(SystemExit):
            b.spread([(1, "a")], 2, 0, 1000)


if __name__ == "__main__":
    unittest.main()
