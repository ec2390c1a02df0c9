#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Tests of check_wordlists.py: each broken copy of a shipped word file must
fail with the fault named, and the unbroken copy must pass. The format cases
run the format and dictionary checks only; the measure cases run them all.

    test_check_wordlists.py RES_DIR     (the shipped quorvel_res folder)
"""

import io
import os
import random
import shutil
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_wordlists  # noqa: E402
import heldout  # noqa: E402
import rules  # noqa: E402

RES = None


def lines_of(data):
    return data.split(b"\r\n")[:-1]


def join(lines):
    return b"".join(l + b"\r\n" for l in lines)


def item_of_level(line, level):
    for k in range(6):
        if line[15 * k:15 * k + 1] == str(level).encode():
            return k
    raise AssertionError(f"no level {level} in {line!r}")


def set_item(line, k, text):
    return line[:15 * k] + text.ljust(15).encode("cp1252") + line[15 * (k + 1):]


def lf_ends(data):
    return data.replace(b"\r\n", b"\n")


def lone_cr(data):
    ls = lines_of(data)
    return join(ls[:9]) + ls[9] + b"\r" + join(ls[10:])


def two_of_one_level(data):
    ls = lines_of(data)
    k = item_of_level(ls[0], 1)
    ls[0] = ls[0][:15 * k] + b"2" + ls[0][15 * k + 1:]
    return join(ls)


def word_at(line, k):
    return line[15 * k + 1:15 * (k + 1)].decode("cp1252").strip()


def item_set(line_index, level, text):
    """A change that puts text (level digit and word) in place of the item of
    the given level on one line."""
    def change(data):
        ls = lines_of(data)
        ls[line_index] = set_item(ls[line_index], item_of_level(ls[line_index], level), text)
        return join(ls)
    return change


def control_items(data):
    """(line index, item index, word) of every control item."""
    out = []
    for i, line in enumerate(lines_of(data)):
        k = item_of_level(line, 0)
        out.append((i, k, word_at(line, k)))
    return out


def made_up_giveaway(data):
    """Every control item given a spelling no word of the language has."""
    ls = lines_of(data)
    for i, k, word in control_items(data):
        ls[i] = set_item(ls[i], k, "0" + ("qx" + word)[:12])
    return join(ls)


def ninety_nine_lines(data):
    return join(lines_of(data)[:99])


def long_line(data):
    ls = lines_of(data)
    ls[3] += b" "
    return join(ls)


def word_twice(data):
    first = lines_of(data)[0]
    return item_set(1, 3, "3" + word_at(first, item_of_level(first, 3)))(data)


def undefined_byte(data):
    ls = lines_of(data)
    ls[7] = ls[7][:2] + b"\x81" + ls[7][3:]
    return join(ls)


CASES = [
    # (name, change to english5k.txt, text the report must hold)
    ("LF line ends", lf_ends, "CR LF"),
    ("a lone CR", lone_cr, "other than CR LF"),
    ("two items of one level", two_of_one_level, "one of each of 0-5"),
    ("a real word at level 0", item_set(5, 0, "0house"), "control item 'house' is a word"),
    ("99 lines", ninety_nine_lines, "99 lines"),
    ("a line of 91 characters", long_line, "91 characters"),
    ("a word twice", word_twice, "also on line 1"),
    ("a word of 14 letters", item_set(2, 4, "4abcdefghijklmn"), "is not a level digit"),
    ("a byte outside Windows-1252", undefined_byte, "not Windows-1252"),
]


class CheckerTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)

    def run_checker(self, *args):
        out = io.StringIO()
        with redirect_stdout(out):
            rc = check_wordlists.main([self.dir, *args])
        return rc, out.getvalue()

    def put_with_table(self, name, data):
        self.put(name, data)
        table = os.path.splitext(name)[0] + ".tsv"
        shutil.copy(os.path.join(RES, table), os.path.join(self.dir, table))

    def put(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def shipped(self, name):
        with open(os.path.join(RES, name), "rb") as f:
            return f.read()

    def test_shipped_file_passes_every_rule(self):
        self.put_with_table("english5k.txt", self.shipped("english5k.txt"))
        rc, out = self.run_checker("english5k.txt", "--heldout-report-only")
        self.assertEqual(rc, 0, out)
        self.assertIn("english5k.txt: AUC logistic", out)
        self.assertIn("guesser letter-lm", out)
        self.assertIn("english5k.txt: AUC forest", out)
        self.assertIn("english5k.txt: held-out AUC linear", out)
        self.assertIn("held-out guesser letter-lm", out)
        self.assertIn("faults reported, not counted", out)

    def test_forest_figure_is_not_held_to_the_bar(self):
        measures = check_wordlists.measures
        fig = {"auc": {"logistic": 0.5, "ngram-nb": 0.5, "letter-lm": 0.5}, "forest": 0.9,
               "guesser": {"combined": 300}}
        self.assertEqual(measures.figure_faults("x.txt", fig), [])
        fig["auc"]["logistic"] = 0.9
        self.assertEqual(len(measures.figure_faults("x.txt", fig)), 1)

    def test_control_items_that_give_themselves_away_fail(self):
        self.put_with_table("english5k.txt", made_up_giveaway(self.shipped("english5k.txt")))
        rc, out = self.run_checker("english5k.txt")
        self.assertEqual(rc, 1, out)
        self.assertIn("by logistic", out)
        self.assertIn("a candidate who knows no word scores", out)
        for model in ("linear", "boosting", "forest", "letter-lm"):
            self.assertIn(f"held-out {model} tells control items from real items", out)
        self.assertIn("saying yes by held-out", out)

    def test_a_word_of_a_neighbour_language_fails(self):
        # "olje" is Norwegian and Danish for oil; Swedish spells it "olja"
        self.put_with_table("svensk5k.txt", item_set(4, 0, "0olje")(self.shipped("svensk5k.txt")))
        rc, out = self.run_checker("svensk5k.txt")
        self.assertEqual(rc, 1, out)
        self.assertIn("control item 'olje' is a word for hunspell nb_NO", out)

    def test_broken_files_fail(self):
        good = self.shipped("english5k.txt")
        for what, change, expected in CASES:
            with self.subTest(what):
                self.put("english5k.txt", change(good))
                rc, out = self.run_checker("english5k.txt", "--format-only")
                self.assertEqual(rc, 1, out)
                self.assertIn(expected, out)

    def test_a_missing_analyser_fails(self):
        self.put_with_table("svensk5k.txt", self.shipped("svensk5k.txt"))
        neighbours = check_wordlists.measures.settings.LANGS["sv"]["neighbours"]
        saved = list(neighbours["analysers"])
        neighbours["analysers"].append("apertium-nowhere/xx-yy.automorf.bin")
        try:
            rc, out = self.run_checker("svensk5k.txt")
        finally:
            neighbours["analysers"][:] = saved
        self.assertEqual(rc, 1, out)
        self.assertIn("apertium analyser apertium-nowhere/xx-yy.automorf.bin is missing", out)

    def test_versions_sharing_a_word_fail(self):
        data = self.shipped("french5k.txt")
        self.put("french5k.txt", data)
        self.put("french5Kv.txt", data)
        rc, out = self.run_checker("french5k.txt", "french5Kv.txt", "--format-only")
        self.assertEqual(rc, 1)
        self.assertIn("french5k.txt, french5Kv.txt: both hold", out)

    def test_missing_dictionary_fails(self):
        self.put("english5k.txt", self.shipped("english5k.txt"))
        rc, out = self.run_checker("english5k.txt", "--format-only",
                                   "--dictionaries", "en=en_US,xx_NOWHERE")
        self.assertEqual(rc, 1)
        self.assertIn("xx_NOWHERE is missing", out)

    def test_missing_file_fails(self):
        rc, out = self.run_checker("svensk5k.txt", "--format-only")
        self.assertEqual(rc, 1)
        self.assertIn("cannot read", out)


class ShortControlFrequencyTest(unittest.TestCase):
    """Under five letters nearly every string is one edit from some frequent
    form: a short control item keeps clear of the 2,000 most frequent forms,
    a longer one of the 20,000."""

    def test_cases(self):
        freq = check_wordlists.measures.Frequencies.__new__(check_wordlists.measures.Frequencies)
        counts = {f"f{i:05d}x": 100000 - i for i in range(25000)}
        counts.update({"talk": 99999, "house": 99998, "bread": 10})
        for i, w in enumerate(["zzop", "quarx"]):
            counts[w] = 95000 - i          # within the 2,000 most frequent
        counts["plim"] = 1                 # far down the list
        freq.by_lang = {"en": counts}
        freq.near = {}
        cases = [("talq", True),     # one edit from "talk", among the 2,000
                 ("plin", False),    # one edit from "plim", not among the 2,000
                 ("housa", True),    # five letters: one edit from "house", among the 20,000
                 ("breat", False)]   # "bread" is below the 20,000
        for word, fails in cases:
            with self.subTest(word):
                faults = [f for f in freq.faults("english5k.txt", "en", [word]) if "one edit" in f]
                self.assertEqual(bool(faults), fails, faults)


class ParallelRulesTest(unittest.TestCase):
    """Two versions of a language, band by band: (rank offset of version b,
    English look-alikes of a and of b, AUC of b) -> faults expected."""

    CASES = [
        ("parallel", 0, 5, 6, 0.55, []),
        ("ranks apart", 400, 5, 5, 0.55, ["median lemma ranks"]),
        ("look-alikes apart", 0, 2, 9, 0.55, ["spelled like English words"]),
        ("AUCs apart", 0, 5, 5, 0.62, ["AUCs 0.550 and 0.620"]),
    ]

    def test_cases(self):
        measures = check_wordlists.measures
        english = {f"en{i}" for i in range(20)}
        for what, offset, la, lb, auc_b, expected in self.CASES:
            with self.subTest(what):
                items = {"a": [], "b": []}
                ranks = {"a": {}, "b": {}}
                for lv in range(1, 6):
                    for i in range(20):
                        for name, n_en, off in (("a", la, 0), ("b", lb, offset)):
                            w = f"en{i}" if i < n_en else f"w{name}{lv}x{i}"
                            w = w if lv == 1 or not w.startswith("en") else w + f"l{lv}"
                            items[name].append((i, lv, w))
                            ranks[name][w] = 1000 * (lv - 1) + 50 * i + 1 + off
                english |= {w for n in items for _, _, w in items[n] if "en" in w[:2]}
                figs = {"a": {"auc": {"logistic": 0.55}}, "b": {"auc": {"logistic": auc_b}}}
                faults, _ = measures.parallel_faults("a", "b", items, ranks, figs, english)
                if not expected:
                    self.assertEqual(faults, [])
                for text in expected:
                    self.assertTrue(any(text in f for f in faults), faults)


class ReadingTest(unittest.TestCase):
    """A saved reading clears a file only when every item is read, no control
    item is of class a-e and no real item is flagged."""

    ITEMS = [(1, 0, "blurk"), (1, 1, "house"), (1, 2, "harbour"), (2, 0, "tresk"), (2, 1, "went")]

    def faults_of(self, rows):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        with open(os.path.join(folder, "english5k.tsv"), "w", encoding="utf-8") as f:
            f.write("item\tclass\tnote\n" + "".join("\t".join(r) + "\n" for r in rows))
        return check_wordlists.reading.faults("english5k.txt", self.ITEMS, folder)

    def test_cases(self):
        fine = [("blurk", "f", ""), ("house", "ok", ""), ("harbour", "ok", ""),
                ("tresk", "f", ""), ("went", "ok", "")]
        cases = [
            ("all read fine", fine, []),
            ("a misspelling", [fine[0], fine[1], fine[2], ("tresk", "c", "trek"), fine[4]],
             ["control item 'tresk' is a misspelling (trek)"]),
            ("an inflected real item", fine[:4] + [("went", "form", "of go")],
             ["real item 'went' is an inflected form (of go)"]),
            ("a real class on a control", [("blurk", "ok", "")] + fine[1:],
             ["'blurk' has class 'ok'"]),
            ("an item not read", fine[:4], ["'went' not read"]),
            ("rows waiting for their reader", fine[:3] + [("tresk", "", ""), ("went", "", "")],
             ["2 items not read yet"]),
            ("an item struck at an earlier build", fine + [("grobe", "c", "globe")], []),
            ("an item read fine at an earlier build", fine + [("grobe", "f", "")], []),
            ("a stray row", fine + [("grobe", "", "")], ["'grobe' is no item of the file"]),
        ]
        for what, rows, expected in cases:
            with self.subTest(what):
                faults = self.faults_of(rows)
                self.assertEqual(len(faults), len(expected), faults)
                for text in expected:
                    self.assertTrue(any(text in f for f in faults), faults)

    def test_a_file_not_read_fails(self):
        faults = check_wordlists.reading.faults("english5k.txt", self.ITEMS, tempfile.gettempdir())
        self.assertEqual(len(faults), 1)
        self.assertIn("not read yet", faults[0])


class HeldOutTest(unittest.TestCase):
    """The held-out judges on small made-up data."""

    WORDS = ["casa", "cosa", "casas", "mesa", "masa", "pesa", "peso", "paso", "caso", "cama",
             "dama", "lama", "rama", "roma", "toma", "tomo", "como", "cono", "mono", "mano"]

    def test_letter_model_is_a_distribution(self):
        lm = heldout.KneserNey(self.WORDS, "abcdefghijklmnopqrstuvwxyz")
        for history in ("^^^^", "^^^c", "^cas", "zzzz"):
            total = sum(lm.prob(history, c) for c in "abcdefghijklmnopqrstuvwxyz$")
            self.assertAlmostEqual(total, 1.0, places=9)
        self.assertGreater(sum(lm.logprobs("cana")), sum(lm.logprobs("xqzv")))

    def test_old20_is_exact(self):
        import Levenshtein
        near = heldout.Neighbourhood(self.WORDS, k=5)
        for w in ("cata", "xyz", "camasas", "mono"):
            with self.subTest(w):
                best = sorted(Levenshtein.distance(w, v) for v in self.WORDS)[:5]
                self.assertEqual(near.measure(w), (sum(best) / 5, best.count(1)))

    def test_guesser_rewards_a_score_that_finds_the_controls(self):
        lines = [[(lv, f"w{i}x{lv}") for lv in range(6)] for i in range(100)]
        rng = random.Random(3)
        blind = {w: rng.random() for line in lines for _, w in line}
        telling = {w: (0 if lv == 0 else 1) for line in lines for lv, w in line}
        self.assertLess(heldout.guesser(lines, blind), 600)
        self.assertEqual(heldout.guesser(lines, telling), 5000)

    def test_bars(self):
        fig = {"auc": {"linear": 0.6, "boosting": 0.6, "forest": 0.6, "letter-lm": 0.6},
               "guesser": {"letter-lm": 500, "old20": 550}}
        self.assertEqual(heldout.figure_faults("x.txt", fig), [])
        fig["auc"]["forest"] = 0.66
        fig["guesser"]["old20"] = 650
        faults = heldout.figure_faults("x.txt", fig)
        self.assertEqual(len(faults), 2, faults)
        other = {"auc": dict(fig["auc"], forest=0.6), "guesser": {"letter-lm": 450}}
        faults = heldout.parallel_faults("x.txt", "y.txt", {"x.txt": fig, "y.txt": other})
        self.assertTrue(any("forest AUCs" in f for f in faults), faults)
        self.assertTrue(any("guesser scores 650 and 450" in f for f in faults), faults)

    def test_near_misses(self):
        near = rules.NearMisses(["water", "console", "présentateur", "educator", "harden",
                                 "discapacidad", "sol", "monsieur"])
        cases = [("waret", "water"),             # two letters swapped
                 ("conspose", "console"),        # two edits, 8 letters or more
                 ("harten", "harden"),
                 ("roducator", "educator"),
                 ("prevéntateur", "présentateur"),  # accents ignored
                 ("discaravidad", "discapacidad"),  # two edits, 8 letters or more
                 ("momiseur", "monsieur"),
                 ("solo", None),                 # under 5 letters
                 ("wazerin", None),
                 ("quetzal", None)]
        for word, expected in cases:
            with self.subTest(word):
                self.assertEqual(near.of(word), expected)

    def test_controls_of_two_versions(self):
        controls = {"a": ["cigatent", "pelumar", "afferne"], "b": ["gigatent", "sorvenil", "soudroir"]}
        templates = {"a": {"pelumar": "pelear", "afferne": "-"},
                     "b": {"sorvenil": "pelear", "soudroir": "-"}}
        faults = heldout.version_faults("a", "b", controls, templates)
        self.assertEqual(len(faults), 2, faults)
        self.assertIn("same headword 'pelear'", faults[0])
        self.assertIn("'cigatent' and 'gigatent' are within two edits", faults[1])
        within = heldout.version_faults("a", "a", {"a": ["cimir", "cimiré", "tolbe", "hurer",
                                                         "haner"]}, {"a": {}})
        self.assertEqual(within, ["a: control items 'cimir' and 'cimiré' are within one edit"])


if __name__ == "__main__":
    RES = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "quorvel_res")
    unittest.main()
