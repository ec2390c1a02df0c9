# SPDX-License-Identifier: GPL-3.0-or-later
"""The rules that keep a word out of a file: edit-distance neighbourhoods,
look-alikes, held words, and the rules on real items (diminutives, borrowed
counts, loans)."""

import functools
import itertools
import unicodedata

import settings
from features import strip_accents


class Neighbours:
    """Answers whether a word lies within one edit (insertion, deletion,
    substitution, swap of two neighbours) of any word of a set. Accents are
    ignored on both sides."""

    def __init__(self, words):
        self.words = set()
        self.dels = set()
        self.subs = set()
        for w in words:
            w = strip_accents(w)
            self.words.add(w)
            for i in range(len(w)):
                d = w[:i] + w[i + 1:]
                self.dels.add(d)
                self.subs.add((d, i))

    def near(self, c):
        c = strip_accents(c)
        if c in self.words or c in self.dels:
            return True
        for i in range(len(c)):
            d = c[:i] + c[i + 1:]
            if d in self.words or (d, i) in self.subs:
                return True
        for i in range(len(c) - 1):
            if c[:i] + c[i + 1] + c[i] + c[i + 2:] in self.words:
                return True
        return False


def levenshtein(a, b, limit):
    """Edit distance of a and b, or limit + 1 when it exceeds limit."""
    if abs(len(a) - len(b)) > limit:
        return limit + 1
    prev = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        cur = [i]
        for j, cb in enumerate(b, 1):
            cur.append(min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca != cb)))
        if min(cur) > limit:
            return limit + 1
        prev = cur
    return prev[-1]


class TwoEdits:
    """Answers whether a word lies within two edits (Levenshtein, accents
    ignored) of any word of a set, through an index of deletions."""

    def __init__(self, words):
        self.index = {}
        for w in sorted({strip_accents(w) for w in words}):
            for d in self.deletions(w):
                self.index.setdefault(d, []).append(w)

    @staticmethod
    def deletions(w):
        out = {w}
        for k in (1, 2):
            for idx in itertools.combinations(range(len(w)), k):
                out.add("".join(ch for i, ch in enumerate(w) if i not in idx))
        return out

    def near(self, c):
        c = strip_accents(c)
        seen = set()
        for d in self.deletions(c):
            for w in self.index.get(d, ()):
                if w not in seen:
                    seen.add(w)
                    if levenshtein(c, w, 2) <= 2:
                        return w
        return None


class Fragments:
    """Answers whether a word reads as a piece cut from a common word: its
    beginning ("appet" of "appetite", "desor" of "desorden"), or its ending
    when it is most of that word ("cerer" of "sorcerer", "rebro" of
    "cérebro"). Accents are ignored."""

    def __init__(self, words, shortest=settings.FRAGMENT_MIN, end_share=settings.FRAGMENT_END_SHARE):
        self.shortest = shortest
        self.end_share = end_share
        self.starts = {}
        self.ends = {}   # ending -> the shortest word that ends so
        for word in sorted(words):
            w = strip_accents(word)
            for n in range(shortest, len(w)):
                self.starts.setdefault(w[:n], word)
                e = w[-n:]
                if e not in self.ends or len(w) < len(self.ends[e]):
                    self.ends[e] = word
        self.words = {strip_accents(w) for w in words}

    def of(self, c):
        """The common word that c is a piece of, or None."""
        c = strip_accents(c)
        if len(c) < self.shortest or c in self.words:
            return None
        if c in self.starts:
            return self.starts[c]
        w = self.ends.get(c)
        if w is not None and len(c) >= self.end_share * len(w):
            return w
        return None


class SharedEndings:
    """Answers whether a word is the ending of several words of a list, with
    letters of their own before it: a suffix on its own ("imity" of
    "proximity" and "unanimity", "cacy" of "efficacy" and "delicacy"), which a
    reader takes for a piece cut from a word. Accents are ignored."""

    def __init__(self, words, least, shortest=settings.FRAGMENT_MIN,
                 before=settings.SHARED_ENDING_BEFORE):
        self.shortest = shortest
        count = {}
        for w in sorted({strip_accents(w) for w in words}):
            for n in range(shortest, len(w) - before + 1):
                count[w[-n:]] = count.get(w[-n:], 0) + 1
        self.endings = {e for e, n in count.items() if n >= least}

    def of(self, c):
        c = strip_accents(c)
        return len(c) >= self.shortest and c in self.endings


def trigrams(word):
    w = "^" + strip_accents(word) + "$"
    return {w[i:i + 3] for i in range(len(w) - 2)}


class LookAlikes:
    """Answers whether a word shares most of its letter trigrams with a word
    of about its length (Dice coefficient): the mark of a misspelling that is
    more than one letter off, such as 'foundatead' for 'foundation'."""

    def __init__(self, words, threshold, long_threshold=None):
        self.threshold = threshold
        self.long_threshold = threshold if long_threshold is None else long_threshold
        self.words = sorted({strip_accents(w) for w in words})
        self.grams = [trigrams(w) for w in self.words]
        self.index = {}
        for i, gs in enumerate(self.grams):
            for g in gs:
                self.index.setdefault(g, []).append(i)

    def near(self, c):
        cg = trigrams(c)
        hits = {}
        for g in cg:
            for i in self.index.get(g, ()):
                hits[i] = hits.get(i, 0) + 1
        if len(c) >= settings.LOOK_ALIKE_LONG_FROM:
            threshold = self.long_threshold
        else:
            threshold = self.threshold if len(c) >= 9 else self.threshold + 0.05
        need = threshold * len(cg) / 2
        for i, n in hits.items():
            if n >= need and 2 * n / (len(cg) + len(self.grams[i])) >= threshold:
                if abs(len(self.words[i]) - len(c)) <= 3:
                    return True
        return False


def skeleton(word, vowels):
    """The consonants of a word in order: 'tamperatoro' and 'temperatura' share
    theirs, and a reader takes the one for a misspelling of the other."""
    return "".join(ch for ch in strip_accents(word)
                   if ch not in vowels and strip_accents(ch) not in vowels)


def contains_word(c, words, shortest):
    """Whether c holds a word of the set (of at least `shortest` letters) inside
    it: such pseudowords read as compounds or derivations of a real word."""
    for n in range(shortest, len(c)):
        for i in range(len(c) - n + 1):
            if c[i:i + n] in words:
                return True
    return False


def clusters(word, vowels):
    out = []
    for ch in word:
        kind = "V" if ch in vowels else "C"
        if out and out[-1][0] == kind:
            out[-1][1] += ch
        else:
            out.append([kind, ch])
    return [(k, s) for k, s in out]


def position(i, n):
    return "I" if i == 0 else ("F" if i == n - 1 else "M")


def ngrams(word, orders=None):
    w = "^" + word + "$"
    for n in orders or settings.ATTESTED_ORDERS:
        for i in range(len(w) - n + 1):
            yield w[i:i + n]


def attested_orders(word):
    """The orders of word's letter n-grams that must be attested. A string of
    4 letters whose 4-grams, its start and its end included, occur in real
    words is the middle of two real words, the start of two and the end of
    two: a piece of words ("cacy", "nomy", "unda"). Short strings keep only
    their 3-grams to real words."""
    if len(word) <= settings.ATTESTED_SHORT_LENGTH:
        return settings.ATTESTED_ORDERS_SHORT
    return settings.ATTESTED_ORDERS


def attested_in(word, attested, template=None):
    """Whether every letter n-gram of word (of attested_orders(word)) is in
    attested or in template, the real word it was made from (a real word
    attests its own sequences)."""
    own = _own_grams(template)
    return all(g in attested or g in own for g in ngrams(word, attested_orders(word)))


@functools.lru_cache(maxsize=4096)
def _own_grams(template):
    # a template's variants are checked many times over
    return frozenset(ngrams(template)) if template else frozenset()


# ---------------------------------------------------------------- real items

DIMINUTIVES = {
    "es": ["ito", "ita", "itos", "itas", "illo", "illa", "ico", "ica", "cito", "cita"],
    "pt": ["inho", "inha", "zinho", "zinha", "ito", "ita"],
}


def diminutive_base(word, lang, lemmas):
    """The lemma that word is a diminutive of ('poquito' of 'poco'), or None."""
    for suffix in sorted(DIMINUTIVES.get(lang, []), key=len, reverse=True):
        if not word.endswith(suffix) or len(word) - len(suffix) < 2:
            continue
        stem = word[:-len(suffix)]
        stems = {stem}
        if stem.endswith("qu"):
            stems.add(stem[:-2] + "c")
        if stem.endswith("gu"):
            stems.add(stem[:-2] + "g")
        for s in stems:
            for end in ("o", "a", "e", ""):
                if s + end != word and s + end in lemmas:
                    return s + end
    return None


def borrowed_share(key, forms, counts, shares, foreign):
    """The part of a lemma's count that comes from forms that belong mostly to
    another lemma, or that are more at home in another language's subtitles
    ('are' behind Spanish 'arar'). The headword form itself is never counted
    as borrowed here (its own rules judge it)."""
    total = 0.0
    borrowed = 0.0
    for f in forms:
        part = counts[f] * shares[f][key]
        total += part
        if f == key[0]:
            continue
        if shares[f][key] < settings.OWN_SHARE_MIN or f in foreign:
            borrowed += part
    return borrowed / total if total else 0.0


def is_loan(word, english, own_model, english_model):
    """A word spelled as English and whose letters fit English better than the
    language ('baseball' in Swedish)."""
    if word not in english:
        return False
    lo = own_model.logprobs(word)
    le = english_model.logprobs(word)
    return (sum(le) - sum(lo)) / len(lo) > settings.LOAN_LOGPROB_MARGIN


# ---------------------------------------------------------------- near misses of frequent forms

def fold(w):
    """w without its accents."""
    return "".join(c for c in unicodedata.normalize("NFD", w) if not unicodedata.combining(c))


def clash_edits(a, b):
    """How many edits apart two control items of a language must be more
    than: two, or one when either has fewer than CLASH_TWO_EDITS_MIN letters
    (two edits are most of a short word)."""
    return 2 if min(len(a), len(b)) >= settings.CLASH_TWO_EDITS_MIN else 1


def osa(a, b, limit):
    """Edit distance in which a swap of two neighbouring letters counts as one
    edit (optimal string alignment), or limit + 1 when it exceeds limit."""
    if abs(len(a) - len(b)) > limit:
        return limit + 1
    prev2 = None
    prev = list(range(len(b) + 1))
    for i in range(1, len(a) + 1):
        cur = [i] + [0] * len(b)
        for j in range(1, len(b) + 1):
            cur[j] = min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] != b[j - 1]))
            if (i > 1 and j > 1 and a[i - 1] == b[j - 2] and a[i - 2] == b[j - 1]):
                cur[j] = min(cur[j], prev2[j - 2] + 1)
        if min(cur) > limit:
            return limit + 1
        prev2, prev = prev, cur
    return prev[-1]


class NearMisses:
    """Which frequent form a word is a near miss of, accents ignored, a swap
    of two letters counting as one edit: from 5 letters, one edit from any
    frequent form ("harten", "waret"); from 8 letters, two edits from a
    frequent form of 6 letters or more ("discaravidad"). Candidates come from
    an index of one and two deletions."""

    def __init__(self, frequent):
        self.forms = {}
        for w in sorted(frequent):
            self.forms.setdefault(fold(w), w)
        self.index = {}
        for f in self.forms:
            for d in deletions(f, 2 if len(f) >= settings.NEAR_MISS_TWO_EDITS_TARGET_MIN else 1):
                self.index.setdefault(d, []).append(f)

    def of(self, word):
        c = fold(word)
        if len(c) < settings.NEAR_MISS_ONE_EDIT_MIN:
            return None
        for i in range(len(c)):
            for j in range(i + 1, len(c)):
                s = c[:i] + c[j] + c[i + 1:j] + c[i] + c[j + 1:]
                if s in self.forms:
                    return self.forms[s]
        two = len(c) >= settings.NEAR_MISS_TWO_EDITS_MIN
        seen = set()
        for d in deletions(c, 2 if two else 1):
            for f in self.index.get(d, ()):
                if f in seen:
                    continue
                seen.add(f)
                limit = 2 if two and len(f) >= settings.NEAR_MISS_TWO_EDITS_TARGET_MIN else 1
                if osa(c, f, limit) <= limit:
                    return self.forms[f]
        return None


def deletions(w, k):
    out = {w}
    layer = {w}
    for _ in range(k):
        layer = {s[:i] + s[i + 1:] for s in layer for i in range(len(s))}
        out |= layer
    return out


def frequent_forms(counts):
    """The language's frequent forms: the FREQUENT_FORMS most frequent, and
    any form of at least FREQUENT_PER_MILLION per million."""
    total = sum(counts.values()) or 1
    top = sorted(counts, key=lambda f: (-counts[f], f))
    cut = settings.FREQUENT_PER_MILLION * total / 1e6
    return set(top[:settings.FREQUENT_FORMS]) | {f for f in top if counts[f] >= cut}
