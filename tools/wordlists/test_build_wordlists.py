#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Tests of the builder's own rules that need neither apertium nor hunspell:
sharing ambiguous forms between lemmas, the edit neighbourhoods, consonant
skeletons, diminutives and borrowed counts, spreading and dealing a band's
choices, the letter model, the simulated guesser and the builder's expectation
of it, and the catalogue."""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bands  # noqa: E402
import catalogue  # noqa: E402
import features  # noqa: E402
import lemmas  # noqa: E402
import likeness  # noqa: E402
import reading  # noqa: E402
import settings  # noqa: E402
import sources  # noqa: E402
import pseudowords  # noqa: E402
import rules  # noqa: E402
import syllables  # noqa: E402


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
        self.totals, self.shares, self.ranks = lemmas.rank_lemmas(counts, analyses)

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
        near = rules.Neighbours(["house", "garden", "café"])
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

class TwoEditsTest(unittest.TestCase):
    def test_two_edits(self):
        near = rules.TwoEdits(["temperature", "telephone"])
        cases = [
            ("temperatura", "temperature"),  # one substitution
            ("tenperatura", "temperature"),  # two
            ("telefone", "telephone"),       # a substitution and a deletion
            ("tanperatora", None),           # three
            ("gardening", None),
        ]
        for word, expected in cases:
            with self.subTest(word):
                self.assertEqual(near.near(word), expected)

    def test_pieces_of_common_words(self):
        frag = rules.Fragments(["appetite", "sorcerer", "photography", "cérebro", "desorden"])
        cases = [
            ("appet", "appetite"),      # a beginning
            ("desor", "desorden"),
            ("cerer", "sorcerer"),      # most of an ending
            ("rebro", "cérebro"),       # accents ignored
            ("aphy", None),             # too small a part of its word
            ("app", None),              # too short to count
            ("appetite", None),         # the word itself is judged elsewhere
            ("tite", None),             # half an ending
            ("ppeti", None),            # inside, neither beginning nor ending
        ]
        for c, word in cases:
            with self.subTest(c):
                self.assertEqual(frag.of(c), word)

    def test_endings_that_words_share(self):
        ends = rules.SharedEndings(["proximity", "unanimity", "efficacy", "delicacy", "city",
                                    "velocity"], least=2)
        cases = [
            ("imity", True),        # ends two words, with letters before it
            ("cacy", True),
            ("ímity", True),        # accents ignored
            ("acy", False),         # too short to count
            ("city", False),        # ends "velocity"; "city" itself has nothing before it
            ("nimity", False),      # ends one word
        ]
        for c, expected in cases:
            with self.subTest(c):
                self.assertEqual(ends.of(c), expected)

    def test_look_alikes_of_long_words_need_more_in_common(self):
        look = rules.LookAlikes(["abaissement", "foundation", "transportation"], 0.5, 0.6)
        cases = [
            ("foundatead", True),         # a misspelling of its word
            ("abaissemant", True),
            ("blanchissement", False),    # an ordinary derivation shares only the ending
        ]
        for word, expected in cases:
            with self.subTest(word):
                self.assertEqual(look.near(word), expected)

    def test_levenshtein_stops_at_its_limit(self):
        self.assertEqual(rules.levenshtein("kitten", "sitting", 3), 3)
        self.assertEqual(rules.levenshtein("kitten", "sitting", 2), 3)


class RealItemRulesTest(unittest.TestCase):
    def test_diminutives(self):
        lemmas_ = {"poco", "casa", "perro", "bonito", "chico", "mesa"}
        cases = [
            ("poquito", "es", "poco"),
            ("casita", "es", "casa"),
            ("perrito", "es", "perro"),
            ("casinha", "pt", "casa"),
            ("bonito", "es", None),   # a word of its own: no shorter lemma
            ("mesa", "es", None),
            ("casita", "sv", None),   # no diminutive rule in Swedish
        ]
        for word, lang, base in cases:
            with self.subTest(word):
                self.assertEqual(rules.diminutive_base(word, lang, lemmas_), base)

    def test_borrowed_share(self):
        # Spanish "arar" would live on English "are" in the subtitles
        key = ("arar", "C")
        counts = {"arar": 60, "are": 900, "aró": 40}
        shares = {"arar": {key: 1.0}, "are": {key: 1.0}, "aró": {key: 1.0}}
        self.assertAlmostEqual(rules.borrowed_share(key, list(counts), counts, shares, {"are"}), 0.9)
        self.assertEqual(rules.borrowed_share(key, list(counts), counts, shares, set()), 0.0)


class DealTest(unittest.TestCase):
    def test_versions_get_the_same_ranks_and_look_alikes(self):
        chosen = [(r, f"w{r}") for r in range(1, 201)]
        english = {f"w{r}" for r in range(1, 201, 13)}   # 16 look-alikes
        a, b = bands.deal(chosen, 2, english)
        self.assertEqual((len(a), len(b)), (100, 100))
        self.assertLessEqual(abs(sum(w in english for _, w in a) - sum(w in english for _, w in b)), 1)
        self.assertLessEqual(abs(sum(r for r, _ in a) - sum(r for r, _ in b)), 200)
        self.assertFalse({w for _, w in a} & {w for _, w in b})

    def test_versions_get_the_same_short_words(self):
        # every fourth word in rank order short: A B B A alone would give
        # them all to one version
        lengths = (4, 8, 7, 11)
        chosen = [(r, chr(97 + r % 26) + chr(97 + r // 26) + "a" * (lengths[(r - 1) % 4] - 2))
                  for r in range(1, 201)]
        a, b = bands.deal(chosen, 2, set())
        self.assertEqual((len(a), len(b)), (100, 100))
        for g in range(len(settings.LENGTH_GROUPS)):
            with self.subTest(group=g):
                self.assertLessEqual(abs(sum(bands.length_group(w) == g for _, w in a)
                                         - sum(bands.length_group(w) == g for _, w in b)), 1)


class MeasuresTest(unittest.TestCase):
    def test_letter_model_is_a_distribution(self):
        m = features.LetterModel(["casa", "cosa", "caso", "mesa"], "acemos")
        total = sum(m.prob("^^c", c) for c in "acemos$")
        self.assertAlmostEqual(total, 1.0, places=6)
        self.assertGreater(sum(m.logprobs("casa")), sum(m.logprobs("sqmo")))

    def test_auc(self):
        self.assertEqual(features.auc([0.9, 0.8, 0.1, 0.2], [1, 1, 0, 0]), 1.0)
        self.assertEqual(features.auc([0.5, 0.5, 0.5, 0.5], [1, 0, 1, 0]), 0.5)
        self.assertEqual(features.auc([0.1, 0.9], [1, 0]), 0.0)

    def test_adjusted_score(self):
        # the worked example: c1..c5 = 4 3 2 1 0, c0 = 1 -> 300
        self.assertEqual(features.adjusted_score([1, 4, 3, 2, 1, 0]), 300)
        self.assertEqual(features.adjusted_score([20, 20, 20, 20, 20, 20]), 0)

    def test_guesser(self):
        lines = [[(lv, f"w{i}x{lv}") for lv in range(6)] for i in range(100)]
        # a score that knows the control items, and one that knows nothing
        knows = {w: (0 if w.endswith("x0") else 1) for line in lines for _, w in line}
        blind = {w: hash_free(w) for line in lines for _, w in line}
        self.assertEqual(features.guesser(lines, knows)[0], 5000)
        self.assertLess(features.guesser(lines, blind)[0], 600)

    def test_expected_guesser_follows_the_simulation(self):
        # the builder's binomial expectation must track the checker's simulated
        # guesser: for a score that knows the control items, for one that knows
        # nothing, and for one that only sees that level 1 words look common
        import numpy as np
        lines = [[(lv, f"w{i}x{lv}") for lv in range(6)] for i in range(100)]
        words = [w for line in lines for _, w in line]
        levels = np.array([lv for line in lines for lv, _ in line])
        cases = [
            ("knows", lambda w, lv: 0 if lv == 0 else 1),
            ("blind", lambda w, lv: hash_free(w)),
            ("level 1 looks common", lambda w, lv: hash_free(w) + (400 if lv == 1 else 0)),
        ]
        for what, score in cases:
            with self.subTest(what):
                sc = {w: score(w, lv) for w, lv in zip(words, levels)}
                simulated = features.guesser(lines, sc)[0]
                expected = pseudowords.guesser_expectation(
                    {"s": np.array([sc[w] for w in words], dtype=float)}, levels)["s"]
                self.assertLess(abs(expected - simulated), 0.1 * simulated + 20, (expected, simulated))


def hash_free(w):
    """A fixed pseudo-random number for w (not Python's salted hash)."""
    h = 0
    for c in w:
        h = (h * 131 + ord(c)) % 1000003
    return (h * 7919) % 1000


class CatalogueTest(unittest.TestCase):
    def test_names_and_files_come_from_the_table(self):
        entries = catalogue.read_table()
        self.assertEqual(len(entries), 8)
        self.assertEqual(list(catalogue.FILES), [f for _, _, f in entries])
        self.assertEqual(catalogue.NAMES["svensk5k.txt"], "Svensk 5k")
        self.assertIn(("port5k.txt", "port5kv.txt"), catalogue.VERSION_PAIRS)


class MakerTest(unittest.TestCase):
    def test_variants_keep_a_common_ending_and_their_length(self):
        import random
        shapes = ["cantar", "bailar", "mirar", "tomar", "pensar", "llorar", "saltar"]
        maker = pseudowords.Maker(shapes, "aeiou", {"ar"})
        rng = random.Random(1)
        made = {maker.variant("pensar", rng, Everything()) for _ in range(50)} - {None}
        self.assertGreater(len(made), 5)
        for c in made:
            self.assertTrue(c.endswith("ar"), c)
            self.assertEqual(len(c), 6)
        # nothing attested: no variant
        self.assertIsNone(maker.variant("pensar", rng, set()))

    def test_a_variant_too_like_its_template_is_a_misspelling(self):
        cases = [
            ("unexplinably", "unexplainably", True),
            ("marceptible", "perceptible", True),
            ("fermación", "formación", True),
            ("abrumendar", "argumentar", False),
            ("blabo", "traba", False),
        ]
        for c, template, rejected in cases:
            with self.subTest(c):
                self.assertEqual(pseudowords.like_template(c, template) is not None, rejected)

    def test_a_suffix_needs_the_letters_before_it_that_real_words_have(self):
        real = ["contente", "descontente", "presente", "ausente", "finalmente", "realmente",
                "cuestión", "gestión"]
        suffixes = {"ente": 7, "tión": 5}
        ends = pseudowords.ending_counts(real, set(suffixes.values()))
        cases = [
            ("cabituantente", True),    # "-antente" ends no real word
            ("recontente", False),      # "-ontente" ends two
            ("sente", False),           # shorter than the letters looked at
            ("paralmente", False),      # "-almente" ends two
            ("cabituantento", False),   # not the suffix
            ("batión", True),           # "-tión" after a vowel
            ("pestión", False),         # "-stión" ends two
        ]
        for c, broken in cases:
            with self.subTest(c):
                self.assertEqual(pseudowords.broken_suffix(c, suffixes, ends), broken)

    def test_an_ending_must_be_one_of_real_words(self):
        real = ["cuestión", "gestión", "sugestión"] + [f"w{i}ación" for i in range(20)] + ["mitad", "bondad"]
        endings = pseudowords.ending_counts(real, (4, 5))
        cases = [
            ("fermatión", True),     # "-ión" is rare here, and "-atión" ends no word
            ("fermestión", False),   # "-stión" ends three
            ("formación", False),
            ("pelotad", True),       # "-otad" ends no word
            ("batión", False),       # short: "-tión" ends words, "-atión" is most of it
            ("sal", False),          # no longer than the ending looked at
        ]
        for c, unattested in cases:
            with self.subTest(c):
                self.assertEqual(pseudowords.unattested_ending(c, endings), unattested)


class Everything:
    def __contains__(self, gram):
        return True


class SkeletonAndClustersTest(unittest.TestCase):
    def test_skeleton_ignores_vowels_and_accents(self):
        self.assertEqual(rules.skeleton("tamperatoro", "aeiou"), rules.skeleton("temperatura", "aeiou"))
        self.assertEqual(rules.skeleton("mélodie", "aeiouyé"), "mld")

    def test_clusters(self):
        self.assertEqual(rules.clusters("street", "aeiou"), [("C", "str"), ("V", "ee"), ("C", "t")])

    def test_contains_word(self):
        self.assertTrue(rules.contains_word("bratalent", {"talent"}, 5))
        self.assertFalse(rules.contains_word("talen", {"talent"}, 5))


class SpreadTest(unittest.TestCase):
    def test_spread_is_even_and_stable_under_a_strike(self):
        items = [(r, f"w{r}") for r in range(1001, 2001, 3)]
        chosen = bands.spread(items, 100, 1000, 2000)
        self.assertEqual(len(chosen), 100)
        mean = sum(r for r, _ in chosen) / 100
        self.assertAlmostEqual(mean, 1500, delta=5)
        struck = chosen[40]
        again = bands.spread([it for it in items if it != struck], 100, 1000, 2000)
        self.assertEqual(len(set(chosen) - set(again)), 1)

    def test_too_few_items_fail(self):
        with self.assertRaises(SystemExit):
            bands.spread([(1, "a")], 2, 0, 1000)


class ClashesTest(unittest.TestCase):
    """Control items of a language may not be made from one headword, nor lie
    within two edits of each other (one under 6 letters)."""

    def test_clashes(self):
        pool = {"cimir": "cumplir", "cimiré": "dormir", "cigatent": "gigante",
                "gigatent": "elegante", "pelumar": "pelear", "sorvenil": "pelear",
                "tolbane": "cabaña", "hurer": "hurt", "haner": "hand",
                # kept from files whose provenance names no headword
                "afferne": "-", "soudroir": "-"}
        clashes = pseudowords.Clashes(pool)
        cases = [(["cimir"], {"cimiré"}),
                 (["cigatent"], {"gigatent"}),
                 (["pelumar"], {"sorvenil"}),
                 (["tolbane"], set()),
                 (["hurer"], set()),         # two edits apart, but short
                 (["afferne"], set()),
                 (["cimir", "pelumar"], {"cimiré", "sorvenil"})]
        for taken, expected in cases:
            with self.subTest(taken=taken):
                self.assertEqual(clashes.blocked(taken), expected)


class FrequentFormsTest(unittest.TestCase):
    def test_frequent_forms(self):
        # a few very common forms: the 30,000 most frequent
        counts = {f"w{i:05d}": 100 for i in range(40000)}
        counts["the"] = 10 ** 9
        frequent = rules.frequent_forms(counts)
        self.assertEqual(len(frequent), 30000)
        self.assertIn("the", frequent)
        # a flat spread: every form of 3 per million or more, whatever its rank
        flat = {f"w{i:05d}": 1000 for i in range(40000)}
        self.assertEqual(len(rules.frequent_forms(flat)), 40000)


class SyllablesTest(unittest.TestCase):
    ONSETS = {"b", "c", "d", "p", "r", "s", "t", "v", "dr", "st", "str", "tr", "pl"}

    def test_split_gives_consonants_to_the_longest_onset(self):
        cases = [("abstract", [("", "a", "b"), ("str", "a", "ct")]),
                 ("venta", [("v", "e", "n"), ("t", "a", "")]),
                 ("pedra", [("p", "e", ""), ("dr", "a", "")]),
                 ("aire", [("", "ai", ""), ("r", "e", "")]),
                 ("tsk", [("tsk", "", "")])]
        for word, expected in cases:
            with self.subTest(word):
                syl = syllables.split(word, "aeiou", self.ONSETS)
                self.assertEqual(syl, expected)
                self.assertEqual(syllables.join(syl), word)

    def test_variants_swap_parts_of_the_same_slot_and_place(self):
        import random
        words = ["pelota", "camisa", "ventana", "palabra", "cortina", "mesada", "tomate",
                 "pintura", "sonata", "bandera", "madera", "cantera", "semana", "parada"]
        maker = syllables.SyllableMaker(words, "aeiou", {"ra", "ta", "na"})
        attested = {g for w in words for g in rules.ngrams(w)}
        attested -= {"^bor", "^bort", "bort"}        # no "bortina"

        seg = maker.segments
        seen = set()
        for seed in range(300):
            for grams in (attested, Everything()):
                c = maker.variant("cortina", random.Random(seed), grams)
                if c is None:
                    continue
                seen.add(c)
                self.assertTrue(c.endswith("na"), c)          # a common ending stays
                if grams is attested:
                    self.assertTrue(all(g in attested for g in rules.ngrams(c)), c)
                    self.assertNotEqual(c, "bortina")
                self.assertEqual(len(syllables.split(c, "aeiou", seg.onsets)), 3, c)
        self.assertGreater(len(seen), 1)
        self.assertNotIn("cortina", seen)

    def test_a_template_attests_its_own_letter_sequences(self):
        import random
        words = ["pelota", "camisa", "ventana", "palabra", "cortina", "mesada", "tomate",
                 "pintura", "sonata", "bandera", "madera", "cantera", "semana", "parada"]
        maker = syllables.SyllableMaker(words, "aeiou", {"ra", "ta", "na"})
        # "cortina" is the only word that starts "cor": rare, yet a real word's

        class AllBut:
            def __contains__(self, g):
                return g not in ("^cor", "^cort")
        attested = AllBut()
        own = set(rules.ngrams("cortina"))
        made = {maker.variant("cortina", random.Random(seed), attested) for seed in range(300)} - {None}
        made |= set(maker.every_variant("cortina", attested))
        self.assertTrue(any(c.startswith("cor") for c in made), sorted(made))
        for c in made:
            self.assertTrue(all(g in attested or g in own for g in rules.ngrams(c)), c)

    def test_short_words_change_in_two_parts_and_keep_a_common_ending(self):
        import random
        words = ["pelota", "camisa", "ventana", "palabra", "cortina", "mesada", "pera",
                 "bota", "dama", "mesa", "lobo", "tinta", "sopa", "cara"]
        maker = syllables.SyllableMaker(words, "aeiou", {"ra", "ta", "na"})

        for template, ending in [("pera", "ra"), ("bota", "ta"), ("lobo", "")]:
            seen = set()
            for seed in range(200):
                c = maker.variant(template, random.Random(seed), Everything())
                if c is not None:
                    seen.add(c)
                    self.assertTrue(c.endswith(ending), (template, c))
                    # one changed letter would leave a near miss of the template
                    self.assertGreaterEqual(rules.osa(c, template, 2), 2, (template, c))
            self.assertGreater(len(seen), 5, template)

    def test_a_short_template_gives_every_variant_chance_could_draw(self):
        import random
        words = ["pelota", "camisa", "ventana", "palabra", "cortina", "mesada", "pera",
                 "bota", "dama", "mesa", "lobo", "tinta", "sopa", "cara"]
        maker = syllables.SyllableMaker(words, "aeiou", {"ra", "ta", "na"})
        attested = {g for w in words for g in rules.ngrams(w)} - {"^cab"}

        for template in ("lobo", "pera"):
            every = maker.every_variant(template, attested)
            self.assertEqual(every, sorted(set(every)))
            self.assertNotIn(template, every)
            self.assertNotIn("cabo", every)
            drawn = {maker.variant(template, random.Random(seed), attested) for seed in range(300)}
            self.assertLessEqual(drawn - {None}, set(every), template)
            self.assertTrue(all(rules.osa(c, template, 2) >= 2 for c in every), template)
        # only the commonest parts of a slot fill it
        self.assertLess(len(maker.every_variant("lobo", Everything(), parts=2)),
                        len(maker.every_variant("lobo", Everything())))

    def test_a_letter_model_chooses_among_the_parts_drawn(self):
        import random
        words = ["pelota", "camisa", "ventana", "palabra", "cortina", "mesada", "tomate",
                 "pintura", "sonata", "bandera", "madera", "cantera", "semana", "parada"]
        maker = syllables.SyllableMaker(words, "aeiou", {"ra", "ta", "na"})

        def likes_p(w):
            return w.count("p")
        plain, steered = [], []
        for seed in range(200):
            for out, score in ((plain, None), (steered, likes_p)):
                c = maker.variant("cortina", random.Random(seed), Everything(), score)
                if c is not None:
                    out.append(likes_p(c))
        self.assertTrue(plain and steered)
        # the model's favourite letter comes out about three times as often
        self.assertGreater(sum(steered) / len(steered), 2 * sum(plain) / len(plain))


class CandidatesTest(unittest.TestCase):
    class Lang:
        code = "xx"
        lemmas = {"sol", "ocaso"}
        shapes = []
        cfg = {"letters": "abcdefghijklmnopqrstuvwxyz", "vowels": "aeiou", "analyser": "-"}
        wordlists = [{"pan", "mesa", "cantar", "casas", "xyz", "perro", "tonta", "mono"}]
        block, offensive, stop, names = {"mono"}, set(), set(), {"tonta"}

        def reject(self, why):
            pass

    class Rule:
        grams = Everything()

        def quick(self, c, template=None):
            return None

        def known(self, cands):
            return {}

    def test_no_control_item_is_longer_than_a_file_holds(self):
        class Longer:
            def __init__(self, *args):
                pass

            def variant(self, template, rng, attested):
                return rng.choice([template + "a", "dorvenu"])
        template = "b" * catalogue.MAX_WORD
        saved = dict(pseudowords.MAKERS)
        pseudowords.MAKERS["longer"] = Longer
        try:
            found = pseudowords.candidates(self.Lang(), [template], self.Rule(), "s", "longer")
        finally:
            pseudowords.MAKERS.clear()
            pseudowords.MAKERS.update(saved)
        self.assertEqual(found, {"dorvenu": template})

    def test_a_template_keeps_its_likeliest_survivors(self):
        class Many:
            def __init__(self, *args):
                pass

            def variant(self, template, rng, attested, score=None):
                return "".join(rng.choice("bdklmnprst") + rng.choice("aeiou") for _ in range(3))

        class Rule(self.Rule):
            def quick(self, c, template=None):  # the likeliest are near misses of words
                return "near miss" if c.count("a") >= 2 else None
        likely = lambda c: c.count("a")   # noqa: E731
        saved = dict(pseudowords.MAKERS)
        pseudowords.MAKERS["many"] = Many
        try:
            found = pseudowords.candidates(self.Lang(), ["tempora"], Rule(), "s", "many", likely)
        finally:
            pseudowords.MAKERS.clear()
            pseudowords.MAKERS.update(saved)
        self.assertEqual(len(found), settings.SURVIVORS_PER_TEMPLATE)
        self.assertEqual({c.count("a") for c in found}, {1})

    def test_the_shortest_templates_are_enumerated_not_sampled(self):
        class Both:
            def __init__(self, *args):
                pass

            def variant(self, template, rng, attested, score=None):
                return rng.choice("bdk") + rng.choice("aeiou") + "lmenu"

            def every_variant(self, template, attested):
                return ["kelu", "zimu"]
        saved = dict(pseudowords.MAKERS)
        pseudowords.MAKERS["both"] = Both
        try:
            found = pseudowords.candidates(self.Lang(), ["pavo", "tempora"], self.Rule(), "s", "both")
        finally:
            pseudowords.MAKERS.clear()
            pseudowords.MAKERS.update(saved)
        self.assertEqual({c for c, t in found.items() if t == "pavo"}, {"kelu", "zimu"})
        self.assertEqual({c for c, t in found.items() if t == "tempora"},
                         {b + v + "lmenu" for b in "bdk" for v in "aeiou"})

    def test_short_dictionary_forms_of_the_word_lists_lend_their_shape(self):
        readings = {"pan": [("pan", ["n"])], "mesa": [("mesa", ["n", "f"])],
                    "casas": [("casa", ["n", "pl"])], "perro": [("perro", ["n"])],
                    "camiseta": [("camiseta", ["n"])], "pelotazo": [("pelotazo", ["n"])],
                    "portones": [("portón", ["n", "pl"])], "cantar": [("cantar", ["vblex"])],
                    "mantequilla": [("mantequilla", ["n"])]}
        lang = self.Lang()
        lang.wordlists = [lang.wordlists[0] | {"camiseta", "pelotazo", "portones", "mantequilla"}]
        lang.counts = {"camiseta": 5, "pelotazo": 9, "portones": 20, "mantequilla": 30}
        saved = settings.MIDDLE_TEMPLATES
        settings.MIDDLE_TEMPLATES = 1
        try:
            got = pseudowords.short_templates(lang, {"perro"},
                                              lambda forms: {f: readings.get(f, []) for f in forms})
        finally:
            settings.MIDDLE_TEMPLATES = saved
        # not "casas" or "portones" (inflected forms), "xyz" (no vowel), "perro" (taken),
        # "mono" (struck), "tonta" (a name), "mantequilla" (too long); of the longer
        # ones only the commonest, "pelotazo"
        self.assertEqual(got, ["cantar", "mesa", "ocaso", "pan", "pelotazo", "sol"])


class NearMissRuleTest(unittest.TestCase):
    """A control item keeps clear of the frequent forms of its language and of
    the words themselves; from 7 letters also of every form and lemma one
    edit away, since a word the dictionaries miss is often one edit from a
    form they hold."""

    class Lang:
        code = "xx"
        cfg = {"vowels": "aeiou", "inner_word_min": 5}
        shapes = []
        analyses = {}
        ranks = {}
        wordlists = [{"cantador", "palomera"}]
        neighbour_wordlists = [set()]
        block, offensive = set(), set()

        def __init__(self):
            # ten frequent forms, then rare ones (far under 3 per million)
            self.counts = {f"{a}{b}{c}": 10 ** 7 for a, b, c in zip("bdfgk", "aeiou", "lmnrs")}
            self.counts.update({f"{a}{b}": 10 ** 7 for a, b in zip("ptvxz", "aeiou")})
            self.counts.update({"cantador": 10 ** 7, "palomera": 1})
            self.known_forms = set(self.counts)
            self.lemmas = {"sombrilla"}

    def test_frequent_and_rare_neighbours(self):
        from unittest import mock
        small = {"FREQUENT_FORMS": 11, "NEAR_ONE_EDIT_TOP": 11, "LOOK_ALIKE_TOP": 11,
                 "NEAR_TWO_EDITS_TOP": 11}
        with mock.patch.multiple(settings, **small):
            rule = pseudowords.Rules(self.Lang(), set())
        rule.grams = Everything()
        cases = [
            ("cantabor", "near miss of a frequent form"),  # one edit from "cantador"
            ("cantdaor", "near miss of a frequent form"),  # a swap
            ("cantador", "a word of the language, a neighbour or a test language"),
            ("palomesa", "one edit from a form or lemma"),   # "palomera", a rare form
            ("sombrilma", "one edit from a form or lemma"),  # a lemma no subtitle shows
            ("somrbilla", "one edit from a form or lemma"),  # a swap in it
            ("tacorin", None),
        ]
        for c, why in cases:
            with self.subTest(c):
                got = rule.quick(c)
                if why == "near miss of a frequent form":
                    self.assertIn(got, (why, "one edit from a common form"))
                else:
                    self.assertEqual(got, why)

        # a sequence no two real words attest passes when the template has it
        rule.grams = {g for w in ("tacones", "acorde", "corina", "marin") for g in rules.ngrams(w)} - {"^tac"}
        self.assertEqual(rule.quick("tacorin"), "unattested letter sequence")
        self.assertEqual(rule.quick("tacorin", "palomera"), "unattested letter sequence")
        self.assertIsNone(rule.quick("tacorin", "tacones"))

    def test_short_strings_keep_only_their_letter_triples_to_real_words(self):
        # every 4-gram of "^cacy$" occurs in real words: it is their piece
        words = ["plot", "blob", "robot", "lobe", "legacy", "delicacy", "cacao"]
        attested = {g for w in words for g in rules.ngrams(w)}
        cases = [
            ("plob", True),      # "^pl", "plo", "lob", "ob$": no word holds "plob"
            ("plobe", True),
            ("xlob", False),     # no word starts "xl"
            ("plobot", False),   # from 6 letters the 4-grams count: "plob", "lobo"
            ("cacy", True),      # a piece of words, which other rules keep out
        ]
        for word, ok in cases:
            with self.subTest(word):
                self.assertEqual(rules.attested_in(word, attested), ok)
        self.assertEqual(rules.attested_orders("plobot"), settings.ATTESTED_ORDERS)
        self.assertNotIn(4, rules.attested_orders("plobe"))


class DictionaryFormTest(unittest.TestCase):
    """Real items are the forms a dictionary lists: no participle of another
    lemma's verb, no Spanish or Portuguese feminine beside its masculine."""

    class Lang:
        def __init__(self, code, analyses, lemmas_):
            self.code, self.analyses, self.lemmas = code, analyses, lemmas_

    def test_cases(self):
        analyses = {"inclus": [("inclus", ["adj"]), ("inclure", ["vblex", "pp"])],
                    "hermana": [("hermana", ["n", "f"])], "casa": [("casa", ["n", "f"])],
                    "profesora": [("profesora", ["n", "f"])], "left": [("left", ["adj"])]}
        cases = [("fr", "inclus", {"inclus"}, "form of a verb"),
                 ("es", "hermana", {"hermana", "hermano"}, "feminine of another headword"),
                 ("es", "profesora", {"profesora", "profesor"}, "feminine of another headword"),
                 ("es", "casa", {"casa"}, None),
                 ("sv", "hermana", {"hermana", "hermano"}, None),
                 ("en", "left", {"left"}, None)]
        for code, word, lemmas_, why in cases:
            with self.subTest(word=word, code=code):
                self.assertEqual(bands.not_dictionary_form(self.Lang(code, analyses, lemmas_), word), why)


class BandMovesTest(unittest.TestCase):
    def test_moves_and_strikes_are_read_by_language(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        path = os.path.join(folder, "moves.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("# hand moves\n[fr]\ncahier 2  # school\nsergent -\n[sv]\növerste -\n")
        self.assertEqual(sources.load_band_moves(path),
                         {"fr": {"cahier": 2, "sergent": None}, "sv": {"överste": None}})

    def test_a_moved_word_keeps_its_place_within_the_band(self):
        self.assertEqual(bands.moved_rank(4047, 2), 1047)
        self.assertEqual(bands.moved_rank(1000, 3), 3000)
        self.assertEqual(bands.moved_rank(1, 5), 4001)

    def test_the_shipped_moves_name_known_languages(self):
        moves = sources.load_band_moves(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                     "band_moves.txt"))
        self.assertLessEqual(set(moves), set(settings.LANGS))
        for lang in moves.values():
            for level in lang.values():
                self.assertIn(level, (None, 1, 2, 3, 4, 5))


class InflectedEndingTest(unittest.TestCase):
    """A control item may not end as inflected forms mostly do, unless real
    items end so."""

    def test_cases(self):
        analyses, counts = {}, {}
        for i in range(30):
            stem = "x" + "abcdefghijklmnopqrstuvwxyz"[i % 26] + str(i)
            analyses[stem + "aient"] = [("verb", ["vblex", "pii"])]       # inflected
            analyses[stem + "ment"] = [(stem + "ment", ["n"])]            # citation forms
        for f in analyses:
            counts[f] = 100
        ends = pseudowords.inflected_endings(analyses, counts)
        self.assertLess(ends["ient"], settings.INFLECTED_CITATION_SHARE)
        self.assertEqual(ends["ment"], 1.0)
        self.assertTrue(pseudowords.looks_inflected("planspiaient", ends, set()))
        self.assertFalse(pseudowords.looks_inflected("planspiment", ends, set()))
        real = pseudowords.real_item_endings(["client", "patient", "orient"])
        self.assertIn("ient", real)
        self.assertFalse(pseudowords.looks_inflected("planspiaient", ends, real))
        self.assertFalse(pseudowords.looks_inflected("blurk", ends, set()))


class LikenessTest(unittest.TestCase):
    """The builder's features of lexicon A."""

    def test_letter_model_is_a_distribution(self):
        m = likeness.LetterModel5(["casa", "cosa", "caso", "mesa", "masa"], "acemos")
        for history in ("^^^^", "^^^c", "^cas", "zzzz"):
            with self.subTest(history):
                self.assertAlmostEqual(sum(m.prob(history, c) for c in "acemos$"), 1.0, places=6)
        self.assertGreater(sum(m.logprobs("casa")), sum(m.logprobs("sqmo")))

    def test_nearest_forms_are_exact(self):
        import Levenshtein
        rng = random.Random(3)
        words = sorted({"".join(rng.choice("abcde") for _ in range(rng.randint(3, 9)))
                        for _ in range(400)})
        near = likeness.Nearest(words)
        for w in ("abcab", "eeeee", "abcdeabcd", "dab"):
            with self.subTest(w):
                ds = sorted(Levenshtein.distance(w, x) for x in words
                            if x != w and abs(len(x) - len(w)) <= likeness.WINDOW)
                ds = ds[:likeness.NEAREST]
                old, one = near.measure(w)
                self.assertAlmostEqual(old, sum(ds) / likeness.NEAREST)
                self.assertEqual(one, ds.count(1))


class MatchingTest(unittest.TestCase):
    """The control items are matched to a file's real items length group by
    length group, on the quantiles of the group's real items."""

    LETTERS = "bcdfglmnprstv"

    def words(self, rng, n, length, taken):
        out = []
        while len(out) < n:
            w = "".join(rng.choice(self.LETTERS if i % 2 == 0 else "aeiou") for i in range(length))
            if w not in taken:
                taken.add(w)
                out.append(w)
        return out

    @staticmethod
    def vector(w, lm, old20, one_edit, pairs=9.5):
        v = [0.0] * len(pseudowords.FULL_WEIGHTS)
        v[0] = len(w)
        v[2], v[8], v[9], v[10], v[11], v[12] = lm, lm, lm - 2.0, old20, one_edit, pairs
        return v

    def two_files(self, rng, length, taken, vectors, levels):
        """Two versions of 500 real items each of one length, all alike."""
        files = []
        for name in ("a.txt", "b.txt"):
            real = self.words(rng, 500, length, taken)
            for k, w in enumerate(real):
                vectors[w] = self.vector(w, -2.0, 2.0, 3.0)
                levels[w] = 1 + k % settings.LEVELS
            files.append((name, real))
        return files

    def test_groups_and_quantiles(self):
        rng = random.Random(5)
        taken = set()
        vectors, levels = {}, {}
        real = []
        # real items: 5-letter words with many forms one edit away, 8-letter
        # words with few (0 to 3), the letter model spread the same in both
        for length, n, low, high in ((5, 150, 4.0, 20.0), (8, 350, 0.0, 3.0)):
            for k, w in enumerate(self.words(rng, n, length, taken)):
                vectors[w] = self.vector(w, -2.2 + 0.4 * k / n, 2.0, low + (high - low) * (k % 4) / 3)
                levels[w] = 1 + k % settings.LEVELS
                real.append(w)
        pool = {}
        # candidates: either on the real items' letter model with no forms one
        # edit away, or a little low on it with the real items' neighbours. Over
        # the whole file the 8-letter items' few neighbours weigh little (5-letter
        # items have many); among the 8-letter real items they are what tells
        for length, low, high in ((5, 4.0, 20.0), (8, 0.0, 3.0)):
            for k, w in enumerate(self.words(rng, 200, length, taken)):
                dense = k % 2 == 0
                lm = -2.2 + 0.4 * (k // 2) / 100
                vectors[w] = self.vector(w, lm, 2.0, low + (high - low) * ((k // 2) % 4) / 3
                                         if dense else 0.0)
                vectors[w][8] -= 0.1 if dense else 0.0
                pool[w] = "head" + w
        chosen = pseudowords.match_full([("f.txt", real)], levels, pool, vectors, "s")["f.txt"]
        self.assertEqual(len(chosen), catalogue.LINES)
        by_length = sorted(len(w) for w in chosen)
        self.assertEqual(by_length.count(5), 30)   # 150 of 500 real items
        self.assertEqual(by_length.count(8), 70)
        for length in (5, 8):
            ctl = sorted(vectors[w][11] for w in chosen if len(w) == length)
            ref = sorted(vectors[w][11] for w in real if len(w) == length)
            with self.subTest(length=length):
                # the neighbourhood of the group's real items, not the letter model alone
                self.assertGreater(sum(ctl) / len(ctl), 0.75 * sum(ref) / len(ref))

    def test_an_anchor_is_filled_from_its_own_length_group(self):
        rng = random.Random(6)
        taken = set()
        vectors, levels, real, pool = {}, {}, [], {}
        for k, w in enumerate(self.words(rng, 500, 7, taken)):
            vectors[w] = self.vector(w, -2.0, 2.0, 3.0)
            levels[w] = 1 + k % settings.LEVELS
            real.append(w)
        # 6-letter candidates a little off, 8-letter ones (another group) exact
        for length, lm in ((6, -2.5), (8, -2.0)):
            for w in self.words(rng, 150, length, taken):
                vectors[w] = self.vector(w, lm, 2.0, 3.0)
                pool[w] = "head" + w
        chosen = pseudowords.match_full([("f.txt", real)], levels, pool, vectors, "s")["f.txt"]
        self.assertEqual({len(w) for w in chosen}, {6})

    def test_kept_items_that_clash_across_versions_keep_only_the_first(self):
        rng = random.Random(7)
        taken = {"cigatent", "gigatent", "sorvenil"}
        vectors, levels, pool = {}, {}, {}
        files = self.two_files(rng, 8, taken, vectors, levels)
        for w in self.words(rng, 300, 8, taken) + ["cigatent", "gigatent", "sorvenil"]:
            vectors[w] = self.vector(w, -2.0, 2.0, 3.0)
            pool[w] = "head" + w
        pool.update({"cigatent": "-", "gigatent": "-", "sorvenil": "-"})
        kept = {"a.txt": ["cigatent"], "b.txt": ["gigatent", "sorvenil"]}
        chosen = pseudowords.match_full(files, levels, pool, vectors, "s", kept)
        self.assertIn("cigatent", chosen["a.txt"])
        self.assertNotIn("gigatent", chosen["b.txt"])
        self.assertIn("sorvenil", chosen["b.txt"])   # no headword named: no clash
        self.assertEqual([len(c) for c in chosen.values()], [catalogue.LINES] * 2)

    def test_more_kept_items_than_lines_fill_the_file_best_match_first(self):
        rng = random.Random(9)
        taken = set()
        vectors, levels, pool = {}, {}, {}
        files = self.two_files(rng, 7, taken, vectors, levels)
        # 20 kept items far off the real items' letter model come first
        poor = self.words(rng, 20, 7, taken)
        kept = poor + self.words(rng, catalogue.LINES + 20, 7, taken)
        for w in kept + self.words(rng, 200, 7, taken):
            vectors[w] = self.vector(w, -4.0 if w in poor else -2.0, 2.0, 3.0)
            pool[w] = "head" + w
        chosen = pseudowords.match_full(files, levels, pool, vectors, "s", {"a.txt": kept})
        self.assertEqual(len(chosen["a.txt"]), catalogue.LINES)
        self.assertTrue(set(chosen["a.txt"]) <= set(kept) - set(poor))
        self.assertEqual(len(chosen["b.txt"]), catalogue.LINES)
        self.assertFalse(set(chosen["a.txt"]) & set(chosen["b.txt"]))

    def test_kept_items_take_no_anchor_of_other_lengths(self):
        rng = random.Random(10)
        taken = set()
        vectors, levels, real = {}, {}, []
        for k, w in enumerate(self.words(rng, 100, 5, taken) + self.words(rng, 400, 8, taken)):
            vectors[w] = self.vector(w, -2.0, 2.0, 3.0)
            levels[w] = 1 + k % settings.LEVELS
            real.append(w)
        # more kept 8-letter items than the file has lines; new candidates of 5
        kept = self.words(rng, catalogue.LINES + 20, 8, taken)
        pool = {}
        for w in kept + self.words(rng, 60, 5, taken):
            vectors[w] = self.vector(w, -2.0, 2.0, 3.0)
            pool[w] = "head" + w
        chosen = pseudowords.match_full([("f.txt", real)], levels, pool, vectors, "s",
                                        {"f.txt": kept})["f.txt"]
        self.assertEqual(sorted(len(w) for w in chosen), [5] * 20 + [8] * 80)

    def test_kept_items_take_only_anchors_of_their_accents(self):
        rng = random.Random(11)
        taken = set()
        vectors, levels, real = {}, {}, []

        def vector(w, lm):
            return self.vector(w, lm, 2.0, 3.0) + [float(w.count("é"))]
        # every 25th real item has an accent, and the evenly spaced anchors
        # (by the letter model) take all 20 of them
        for k, w in enumerate(self.words(rng, 500, 7, taken)):
            if k % 25 == 2:
                w = w[:3] + "é" + w[4:]
            vectors[w] = vector(w, -2.2 + 0.4 * k / 500)
            levels[w] = 1 + k % settings.LEVELS
            real.append(w)
        # more kept items than lines, none accented; accented new candidates
        kept = self.words(rng, catalogue.LINES + 50, 7, taken)
        new = [w[:3] + "é" + w[4:] for w in self.words(rng, 40, 7, taken)]
        pool = {}
        for ws in (kept, new):
            for k, w in enumerate(ws):
                vectors[w] = vector(w, -2.2 + 0.4 * k / len(ws))
                pool[w] = "head" + w
        chosen = pseudowords.match_full([("f.txt", real)], levels, pool, vectors, "s",
                                        {"f.txt": kept})["f.txt"]
        self.assertEqual(sum(1 for w in chosen if "é" in w), 20)
        self.assertEqual(sum(1 for w in chosen if w in kept), 80)

    def test_group_shares(self):
        self.assertEqual(pseudowords.group_shares([33, 50, 179, 131, 107], 100), [7, 10, 36, 26, 21])
        self.assertEqual(sum(pseudowords.group_shares([1, 1, 1], 100)), 100)
        self.assertEqual([pseudowords.length_group(w) for w in ("abc", "abcde", "abcdefg",
                                                                "abcdefghi", "abcdefghijklm")],
                         [0, 1, 2, 3, 4])


class LikeForLikeTest(unittest.TestCase):
    def test_a_swap_keeps_length_then_length_group(self):
        free = ["bodo", "kéla", "tamo", "bodra", "kelas", "motrel", "dorvenu", "sardilo"]
        cases = [("pavo", 1, ["bodo", "tamo"]),          # same length and accents
                 ("pavo", 3, ["bodo", "kéla", "tamo"]),  # same length
                 ("pavo", 4, ["bodo", "kéla", "tamo"]),  # 5 letters is another group
                 ("sabra", 3, ["bodra", "kelas"]),
                 ("tamore", 2, ["motrel", "dorvenu", "sardilo"])]  # 6-7 letters, one longer
        for word, least, expected in cases:
            with self.subTest(word=word, least=least):
                self.assertEqual(pseudowords.like_for_like(word, free, least), expected)


class BoostingJudgeTest(unittest.TestCase):
    """The refining judges a file also by gradient-boosted trees on lexicon
    A's features, which see what linear models miss: control items that sit
    low on the letter model at one length and high at another."""

    def test_trees_see_what_linear_models_miss(self):
        from sklearn.feature_extraction.text import CountVectorizer
        rng = random.Random(8)
        taken = set()
        vectors, levels, controls = {}, {}, []
        for k, w in enumerate(MatchingTest().words(rng, 500, 6, taken)):
            vectors[w] = MatchingTest.vector(w, rng.gauss(-2.0, 0.3), 2.0, 3.0)
            vectors[w][0] = 5 + k % 2
            levels[w] = 1 + k % settings.LEVELS
        for k, w in enumerate(MatchingTest().words(rng, 100, 6, taken)):
            short = k % 2 == 0
            # the same mean letter model, but low when short and high when long
            vectors[w] = MatchingTest.vector(w, rng.gauss(-2.5 if short else -1.5, 0.1), 2.0, 3.0)
            vectors[w][0] = 5 if short else 6
            controls.append(w)
        allw = sorted(vectors)
        grams = CountVectorizer(analyzer="char_wb", ngram_range=(1, 3)).fit_transform(allw).tocsr()
        fs = pseudowords.FileSet(levels, controls, vectors, grams, {w: i for i, w in enumerate(allw)})
        judge = pseudowords.Judge(1)
        auc, _ = judge.figures(fs)
        self.assertLess(auc["a-logistic"], 0.6)
        self.assertGreater(auc["a-boosting"], 0.8)
        over = dict(auc, **{m: 0.5 for m in auc if m != "a-boosting"})
        self.assertGreater(judge.loss((over, {})), 0)
        self.assertEqual(judge.loss(({"a-boosting": pseudowords.Judge.BOOSTING_TARGET}, {})), 0)
        # the same figure as before when the set is the same: seeded folds
        self.assertEqual(judge.figures(fs)[0]["a-boosting"], auc["a-boosting"])


    def test_the_letter_model_is_judged_within_length_groups(self):
        import numpy as np
        lm = np.array([-2.0, -2.1, -1.9, -2.05, -1.5, -1.4, -1.6, -1.45,   # real items
                       -2.3, -2.4, -1.8, -1.9])                             # control items
        y = np.array([0] * 8 + [1] * 4)
        lengths = np.array([5] * 4 + [8] * 4 + [5, 5, 8, 8])
        # every control item lies under every real item of its length, while
        # over the file the long ones lie above the short real items
        self.assertLess(features.auc(list(-lm), list(y)), 0.8)
        self.assertEqual(pseudowords.group_auc(-lm, y, lengths), 1.0)

class ReadBackTest(unittest.TestCase):
    """A rebuild keeps what was read fine, strikes what was read amiss, and
    writes every item's row back with what was read of it."""

    def test_round_trip(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        with open(os.path.join(folder, "french5k.tsv"), "w", encoding="utf-8") as f:
            f.write("item\tclass\tnote\n"
                    "blurk\tf\t\ncimiré\te\tconjugated look\nmaison\tok\t\n"
                    "inclus\tform\tof inclure\ntresk\t\t\n")
        prov = os.path.join(folder, "french5k.tsv")
        read = reading.read_back("french5k.txt", folder, None)
        self.assertEqual(read.kept_controls, ["blurk"])
        self.assertEqual(read.struck_controls, {"cimiré"})
        self.assertEqual(read.struck_real, {"inclus"})
        self.assertTrue(os.path.exists(prov))
        items = [(1, 0, "fravon"), (1, 1, "maison"), (1, 0, "blurk"), (2, 1, "porte"),
                 (2, 1, "jardin")]
        other = reading.ReadBack([("jardin", "ok", ""), ("porte", "band", "far more common")])
        sheet = os.path.join(folder, "sheet")
        reading.write_sheet("french5k.txt", items, read, sheet, [other])
        rows = reading.load("french5k.txt", sheet)
        # What was read of items no longer in the file is remembered after the file's rows, so
        # that a later build still strikes what was struck and need not read again what was
        # read fine; a fine reading of the other version carries over.
        self.assertEqual(rows, [("fravon", "", ""), ("maison", "ok", ""), ("blurk", "f", ""),
                                ("porte", "", ""), ("jardin", "ok", ""),
                                ("cimiré", "e", "conjugated look"), ("inclus", "form", "of inclure")])
        again = reading.read_back("french5k.txt", sheet)
        self.assertEqual((again.struck_controls, again.struck_real), ({"cimiré"}, {"inclus"}))
        self.assertEqual(reading.faults("french5k.txt", items, sheet),
                         ["french5k.txt: reading: 2 items not read yet (class left empty)"])
        self.assertEqual(reading.counts(rows, items), (0, 1, 0, 2))
        # a control read fine and no longer taken stays on record
        reading.write_sheet("french5k.txt", items[1:2], read, sheet)
        self.assertIn(("blurk", "f", ""), reading.load("french5k.txt", sheet))
        self.assertEqual(reading.read_back("english5k.txt", folder).kept_controls, [])


class IndependenceTest(unittest.TestCase):
    """What builds the word files never consults what judges them: the
    builder loads no module of the held-out judges and reads nothing of their
    lexicon, so no choice of items can be tuned to their figures."""

    HERE = os.path.dirname(os.path.abspath(__file__))

    def test_builder_loads_nothing_of_the_held_out_judges(self):
        code = ("import sys; sys.path.insert(0, sys.argv[1]); import build_wordlists; "
                "print('\\n'.join(sorted(m.__file__ for m in list(sys.modules.values()) "
                "if getattr(m, '__file__', None) and m.__file__.startswith(sys.argv[1]))))")
        p = subprocess.run([sys.executable, "-c", code, self.HERE], capture_output=True,
                           text=True)
        self.assertEqual(p.returncode, 0, p.stderr)
        loaded = [os.path.basename(f) for f in p.stdout.split()]
        self.assertIn("pseudowords.py", loaded)
        for judge in ("heldout.py", "check_wordlists.py", "measures.py"):
            self.assertNotIn(judge, loaded)
        for name in loaded:
            with open(os.path.join(self.HERE, name), encoding="utf-8") as f:
                text = f.read()
            with self.subTest(name):
                self.assertNotIn("aspell", text)
                self.assertNotIn("HELDOUT", text)


if __name__ == "__main__":
    unittest.main()
