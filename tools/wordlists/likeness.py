# SPDX-License-Identifier: GPL-3.0-or-later
"""The builder's own measure of how word-like an item looks to a candidate
who does not know it, against lexicon A: the language's subtitle forms and
Debian's word lists, without the files' items and the forms of the lemmas of
their real items (a candidate who does not know a word does not know its
forms either).

Per item: its length and accents, a letter 5-gram model (absolute discounting
with continuation counts below the top order), the mean edit distance to its
20 nearest forms (OLD20) and how many of those are one edit away, how common
its letter pairs are, and how many forms share its last two and three and its
first three letters. Control items are matched to the real items of their
file on these as well as on the surface features of features.py.
"""

import math
from collections import Counter

import numpy as np

import rules

NAMES = ["a_lm_mean", "a_lm_min", "a_old20", "a_one_edit", "a_pairs", "a_ending2", "a_ending3",
         "a_start3"]
ORDER = 5
DISCOUNT = 0.75
NEAREST = 20
WINDOW = 4      # the nearest forms are sought among forms this many letters longer or shorter


class LetterModel5:
    """Letter model of order ORDER: counts at the top order, continuation
    counts below, each order discounted and backed off to the next lower one,
    down to a uniform distribution over the letters and the word end."""

    def __init__(self, words, letters):
        self.uniform = 1.0 / (len(set(letters)) + 1)
        pad = "^" * (ORDER - 1)
        grams = {ORDER: Counter()}
        for w in words:
            s = pad + w + "$"
            for i in range(len(s) - ORDER + 1):
                grams[ORDER][s[i:i + ORDER]] += 1
        for n in range(ORDER - 1, 0, -1):
            grams[n] = Counter(g[1:] for g in grams[n + 1])
        self.grams = grams
        self.totals = {}
        self.kinds = {}
        for n, table in grams.items():
            tot, kinds = Counter(), Counter()
            for g, c in table.items():
                tot[g[:-1]] += c
                kinds[g[:-1]] += 1
            self.totals[n], self.kinds[n] = tot, kinds
        self.cache = {}

    def prob(self, history, c):
        key = history + "\0" + c
        p = self.cache.get(key)
        if p is None:
            p = self.uniform
            for n in range(1, ORDER + 1):
                h = history[len(history) - n + 1:] if n > 1 else ""
                tot = self.totals[n].get(h)
                if tot:
                    p = (max(self.grams[n].get(h + c, 0) - DISCOUNT, 0)
                         + DISCOUNT * self.kinds[n][h] * p) / tot
            self.cache[key] = p
        return p

    def logprobs(self, word):
        s = "^" * (ORDER - 1) + word + "$"
        return [math.log(self.prob(s[i - ORDER + 1:i], s[i])) for i in range(ORDER - 1, len(s))]


def mean_logprob(model, word):
    """The mean log probability of word's letters (and its end) under model."""
    lp = model.logprobs(word)
    return sum(lp) / len(lp)


class Nearest:
    """OLD20 and the forms one edit away, exactly: forms are measured in
    rising order of a lower bound of their distance (the longer length less
    the letters in common) until no unmeasured form can come nearer than the
    20th nearest."""

    def __init__(self, words):
        import Levenshtein
        self.distance = Levenshtein.distance
        self.words = sorted({rules.fold(w) for w in words}, key=lambda w: (len(w), w))
        self.lengths = np.array([len(w) for w in self.words], dtype=np.int16)
        alphabet = sorted({c for w in self.words for c in w})
        self.letter = {c: i for i, c in enumerate(alphabet)}
        bags = np.zeros((len(self.words), len(alphabet)), dtype=np.int8)
        for r, w in enumerate(self.words):
            for c in w:
                bags[r, self.letter[c]] += 1
        self.bags = bags

    def measure(self, word):
        w = rules.fold(word)
        lo = int(np.searchsorted(self.lengths, len(w) - WINDOW, side="left"))
        hi = int(np.searchsorted(self.lengths, len(w) + WINDOW, side="right"))
        q = np.zeros(self.bags.shape[1], dtype=np.int8)
        for c in w:
            if c in self.letter:
                q[self.letter[c]] += 1
        common = np.minimum(self.bags[lo:hi], q).sum(axis=1)
        bound = np.maximum(self.lengths[lo:hi], len(w)) - common
        best = []
        t = 0
        while t <= len(w) + WINDOW:
            for r in np.flatnonzero(bound == t).tolist():
                d = self.distance(w, self.words[lo + r])
                if d:
                    best.append(d)
            best.sort()
            del best[NEAREST:]
            if len(best) >= NEAREST and best[-1] <= t + 1:
                break
            t += 1
        best += [WINDOW + 1] * (NEAREST - len(best))
        return sum(best) / NEAREST, sum(1 for d in best if d == 1)


class Likeness:
    """The lexicon-A features of items (NAMES), cached. model_forms: the
    forms the letter model learns from, by default the whole vocabulary."""

    def __init__(self, vocabulary, letters, model_forms=None):
        vocab = sorted(vocabulary)
        self.model = LetterModel5(vocab if model_forms is None else sorted(model_forms), letters)
        self.nearest = Nearest(vocab)
        self.pairs = Counter()
        for w in vocab:
            s = "^" + w + "$"
            self.pairs.update(s[i:i + 2] for i in range(len(s) - 1))
        self.end2 = Counter(w[-2:] for w in vocab)
        self.end3 = Counter(w[-3:] for w in vocab)
        self.start3 = Counter(w[:3] for w in vocab)
        self.cache = {}

    def cheap(self, w):
        """The features but the nearest forms (which cost most), those two
        left at 0."""
        lp = self.model.logprobs(w)
        s = "^" + w + "$"
        pairs = [math.log1p(self.pairs[s[i:i + 2]]) for i in range(len(s) - 1)]
        return [sum(lp) / len(lp), min(lp), 0.0, 0.0, sum(pairs) / len(pairs),
                math.log1p(self.end2[w[-2:]]), math.log1p(self.end3[w[-3:]]),
                math.log1p(self.start3[w[:3]])]

    def vector(self, w):
        v = self.cache.get(w)
        if v is None:
            v = self.cheap(w)
            v[2], v[3] = self.nearest.measure(w)
            self.cache[w] = v
        return v


def family(vocabulary, real, analyse):
    """The forms of vocabulary that belong to the lemma of a real item
    ("hermanas" of "hermana"): only forms that share an item's beginning and
    are at most six letters longer are asked about."""
    longest = {}
    for w in real:
        s = w[:max(3, len(w) - 3)]
        longest[s] = max(longest.get(s, 0), len(w) + 6)
    lengths = sorted({len(s) for s in longest})
    asked = sorted(f for f in vocabulary if any(len(f) <= longest.get(f[:n], -1) for n in lengths))
    readings = analyse(sorted(set(real)) + asked)
    lemmas = set(real)
    for w in real:
        lemmas |= {l.lower() for l, _ in readings.get(w, [])}
    return {f for f in asked if f in lemmas or {l.lower() for l, _ in readings.get(f, [])} & lemmas}
