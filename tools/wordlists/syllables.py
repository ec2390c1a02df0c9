# SPDX-License-Identifier: GPL-3.0-or-later
"""Syllables of real words, and pseudowords made by swapping their parts.

A word is split into syllables, each an onset (consonants, maybe none), a
nucleus (vowels) and a coda (consonants, maybe none). The consonants between
two vowels go to the next syllable's onset as far as they make an onset that
begins real words (the maximal onset), the rest to the coda before ("ab-stract",
"ven-ta", "pe-dra"). A pseudoword keeps the template's syllable frame and
replaces one or two parts by parts that stand in the same place (onset,
nucleus or coda; of the first, an inner or the last syllable) in real words,
drawn at their frequency there, so that every letter transition it makes is
one real words make too, or the template itself. A short template gives
every such variant made of the commonest parts instead of a random draw of
them.
"""

import bisect
import itertools

import rules
import settings


def split(word, vowels, onsets):
    """[(onset, nucleus, coda)] of word; onsets: the consonant clusters that
    begin real words. A word without a vowel is one syllable without one."""
    parts = rules.clusters(word, set(vowels))
    if not any(kind == "V" for kind, _ in parts):
        return [(word, "", "")]
    syllables = []
    onset = ""
    i = 0
    if parts[0][0] == "C":
        onset = parts[0][1]
        i = 1
    while i < len(parts):
        nucleus = parts[i][1]
        cons = parts[i + 1][1] if i + 1 < len(parts) else ""
        last = i + 2 >= len(parts)
        if last:
            syllables.append((onset, nucleus, cons))
            break
        # the longest ending of cons that begins real words opens the next syllable
        cut = len(cons)
        for k in range(len(cons)):
            if cons[k:] in onsets:
                cut = k
                break
        if cut == len(cons) and cons:
            cut = len(cons) - 1     # one consonant opens the syllable at least
        syllables.append((onset, nucleus, cons[:cut]))
        onset = cons[cut:]
        i += 2
    return syllables


def place(i, n):
    return "only" if n == 1 else ("first" if i == 0 else ("last" if i == n - 1 else "inner"))


def join(syllables):
    return "".join(o + n + c for o, n, c in syllables)


class Segments:
    """Onsets, nuclei and codas of real words by place, with their counts."""

    SLOTS = ("onset", "nucleus", "coda")

    def __init__(self, words, vowels):
        self.vowels = vowels
        self.onsets = {p[1] for w in words for p in rules.clusters(w, set(vowels))[:1]
                       if p[0] == "C"}
        table = {}
        for w in words:
            syl = split(w, vowels, self.onsets)
            for i, parts in enumerate(syl):
                for slot, s in zip(self.SLOTS, parts):
                    key = (slot, place(i, len(syl)), _accented(s))
                    table.setdefault(key, {})
                    table[key][s] = table[key].get(s, 0) + 1
        self.draws = {}
        # each key's parts, commonest first (ties alphabetical)
        self.ranked = {key: sorted(counts, key=lambda s, c=counts: (-c[s], s))
                       for key, counts in table.items()}
        for key, counts in table.items():
            items = sorted(counts)
            cum = []
            total = 0
            for s in items:
                total += counts[s]
                cum.append(total)
            self.draws[key] = (items, cum)

    def draw(self, key, rng):
        items, cum = self.draws[key]
        return items[bisect.bisect_right(cum, rng.random() * cum[-1])]

    def common(self, key, n):
        """The n parts commonest at key (ties alphabetical)."""
        return self.ranked[key][:n]

    def has(self, key):
        return key in self.draws and len(self.draws[key][0]) >= 2


class SyllableMaker:
    """Makes candidate pseudowords from templates by replacing one or two
    onsets, nuclei or codas with parts of the same slot and place; keeps the
    last syllable when the word ends in a common ending of the language's
    lemmas."""

    def __init__(self, shapes, vowels, common_endings):
        self.segments = Segments(shapes, vowels)
        self.common_endings = common_endings
        self.draws_per_part = settings.DRAWS_PER_CLUSTER

    def spots(self, template, syl):
        """The parts of template's syllables syl that a variant may replace:
        all, but the last syllable of a word with a common ending of the
        language's lemmas ("-ción", "-ment", "-na"), and of a short word, which
        is mostly its last syllable, only the letters of that ending ("hy-ra"
        -> "ky-ra", "bä-ra" -> "ma-ra")."""
        n = len(syl)
        spots = [(i, k) for i in range(n) for k in range(3) if syl[i][k]]
        short = len(template) <= settings.SHORT_TEMPLATE
        tail = next((e for e in (3, 2) if template[-e:] in self.common_endings), 0)
        if tail and not short:
            spots = [(i, k) for i, k in spots if i < n - 1]
        elif tail:
            ends = _part_ends(syl)
            spots = [(i, k) for i, k in spots
                     if ends[(i, k)] <= len(template) - tail]
        return spots

    def every_variant(self, template, attested, parts=settings.ENUMERATED_PARTS):
        """Every word made from template by replacing two of its parts (one
        where it has a single part to replace) with one of the parts
        commonest in the same slot and place, whose letter sequences are all
        attested; sorted. A short word has few parts and its slots few common
        fillers: drawn at random, the same variants come again and again and
        a template stops long before it has given what it can give, while
        most short strings are words of some language or near misses of
        frequent forms, so that the rules leave very few of them."""
        seg = self.segments
        syl = [tuple(s) for s in split(template, seg.vowels, seg.onsets)]
        spots = self.spots(template, syl)
        fillers = {}
        for i, k in spots:
            key = _key(syl, i, k)
            if not seg.has(key):
                return []
            fillers[(i, k)] = [r for r in seg.common(key, parts) if r and r != syl[i][k]]
        out = set()
        for chosen in itertools.combinations(spots, min(2, len(spots))):
            for parts_in in itertools.product(*(fillers[spot] for spot in chosen)):
                trial = [list(s) for s in syl]
                for (i, k), r in zip(chosen, parts_in):
                    trial[i][k] = r
                word = join(trial)
                if word != template and rules.attested_in(word, attested, template):
                    out.add(word)
        return sorted(out)

    def variant(self, template, rng, attested, score=None):
        """A variant of template whose letter sequences are all attested, or
        None. score: word -> how likely a letter model finds its letters;
        when given, of the parts drawn for a place the one that makes the
        likeliest word is taken, not the first attested one. Parts drawn at
        their frequency alone keep every letter pair common but not the
        longer sequences around them, and such variants sit far lower on a
        letter model than real words of their length."""
        seg = self.segments
        syl = [list(s) for s in split(template, seg.vowels, seg.onsets)]
        spots = self.spots(template, syl)
        short = len(template) <= settings.SHORT_TEMPLATE
        if not spots:
            return None
        # a short word changed in one part is mostly one letter from it, and
        # short words are frequent: two parts change where there are two
        if short:
            count = 2 if len(spots) >= 2 else 1
        else:
            count = 2 if len(spots) >= 4 and len(template) >= 5 else 1
        for i, k in sorted(rng.sample(spots, count)):
            key = _key(syl, i, k)
            if not seg.has(key):
                return None
            best = None
            for _ in range(self.draws_per_part):
                r = seg.draw(key, rng)
                if not r or r == syl[i][k]:
                    continue
                trial = [list(s) for s in syl]
                trial[i][k] = r
                word = join(trial)
                if rules.attested_in(word, attested, template):
                    if score is None:
                        best = (0.0, trial)
                        break
                    sc = score(word)
                    if best is None or sc > best[0]:
                        best = (sc, trial)
            if best is None:
                return None
            syl = best[1]
        word = join(syl)
        return word if word != template else None


def _key(syllables, i, k):
    """The draw key of part k (onset, nucleus, coda) of syllable i."""
    return (Segments.SLOTS[k], place(i, len(syllables)), _accented(syllables[i][k]))


def _part_ends(syllables):
    """{(syllable, slot): offset just past that part in the joined word}."""
    out = {}
    at = 0
    for i, parts in enumerate(syllables):
        for k, part in enumerate(parts):
            at += len(part)
            out[(i, k)] = at
    return out


def _accented(s):
    return any(not ("a" <= c <= "z") for c in s)
