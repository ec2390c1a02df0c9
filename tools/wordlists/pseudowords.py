# SPDX-License-Identifier: GPL-3.0-or-later
"""Control items (level 0): pseudowords made from real headwords that are in
no file, kept only when they are no word of the language or its neighbours
and no near-miss of a common word, then chosen to match the file's real items
in length, accents, ending and letter-sequence probability."""

import bisect
import random

import bands
import lexicon
import rules
import features
import syllables
import settings
from features import strip_accents


class Weighted:
    def __init__(self, table):
        self.items = sorted(table)
        self.cum = []
        t = 0
        for it in self.items:
            t += table[it]
            self.cum.append(t)

    def draw(self, rng):
        x = rng.random() * self.cum[-1]
        return self.items[bisect.bisect_right(self.cum, x)]


def accent_key(s):
    return any(not ("a" <= c <= "z") for c in s)


class Maker:
    """Makes candidate pseudowords from templates by swapping one or two
    consonant or vowel clusters for clusters of the same kind, position,
    length and accentedness, drawn at their frequency among the headwords."""

    def __init__(self, shapes, vowels, common_endings):
        self.vowels = set(vowels)
        self.common_endings = common_endings
        table = {}
        for w in shapes:
            cl = rules.clusters(w, self.vowels)
            for i, (kind, s) in enumerate(cl):
                key = (kind, rules.position(i, len(cl)), len(s), accent_key(s))
                table.setdefault(key, {})
                table[key][s] = table[key].get(s, 0) + 1
        self.draw = {k: Weighted(v) for k, v in table.items() if len(v) >= 2}

    def variant(self, template, rng, attested, score=None):
        """A variant of template whose letter sequences are all attested, or
        None (score is not used)."""
        cl = rules.clusters(template, self.vowels)
        n = len(cl)
        last = n - 1
        # the ending stays when it is a common ending of the language's lemmas
        keep = set()
        if template[-3:] in self.common_endings or template[-2:] in self.common_endings:
            keep.add(last)
            if len(cl[last][1]) == 1 and n > 2:
                keep.add(last - 1)
        free = [i for i in range(n) if i not in keep]
        if not free:
            return None
        k = 2 if len(free) >= 3 and len(template) >= 5 else 1
        parts = [s for _, s in cl]
        for i in sorted(rng.sample(free, k)):
            kind, s = cl[i]
            d = self.draw.get((kind, rules.position(i, n), len(s), accent_key(s)))
            if d is None:
                return None
            for _ in range(settings.DRAWS_PER_CLUSTER):
                r = d.draw(rng)
                if r == s:
                    continue
                trial = "".join(parts[:i]) + r + "".join(parts[i + 1:])
                lo = len("".join(parts[:i])) + 1
                if attested_around(trial, lo, lo + len(r), attested):
                    parts[i] = r
                    break
            else:
                return None
        c = "".join(parts)
        return c if c != template else None


def attested_around(word, start, end, attested):
    """Whether the letter n-grams of ^word$ (of rules.attested_orders) that
    touch positions start..end-1 (counted in ^word$) are all attested."""
    w = "^" + word + "$"
    for n in rules.attested_orders(word):
        for j in range(max(0, start - n + 1), min(end, len(w) - n + 1)):
            if w[j:j + n] not in attested:
                return False
    return True


class Rules:
    """Whether a candidate may be a control item of the language."""

    def __init__(self, lang, all_forms):
        cfg = lang.cfg
        self.lang = lang
        self.vowels = set(cfg["vowels"])
        shapes = [w for _, w in lang.shapes]
        # the real words that attest letter sequences and endings
        attesting = sorted(set(shapes) | {f for f in lang.known_forms
                                          if lang.counts[f] >= settings.GRAM_FORM_COUNT})
        seen_in = {}
        for f in attesting:
            for g in set(rules.ngrams(f)):
                seen_in[g] = seen_in.get(g, 0) + 1
        self.grams = {g for g, n in seen_in.items() if n >= 2}
        self.endings = ending_counts(attesting, (settings.ENDING_LETTERS, settings.ENDING_LETTERS + 1))
        self.suffixes = lang.cfg.get("suffix_endings", {})
        self.suffix_ends = ending_counts(attesting, set(self.suffixes.values()))
        self.inner_words = {k[0] for k, r in lang.ranks.items()
                            if r <= settings.BAND * settings.LEVELS and len(k[0]) >= cfg["inner_word_min"]}
        top = sorted(lang.counts, key=lambda f: (-lang.counts[f], f))
        by_rank = [k[0] for k in sorted(lang.ranks, key=lang.ranks.get)]
        self.near_one = rules.Neighbours(top[:settings.NEAR_ONE_EDIT_TOP] + by_rank[:5000])
        self.near_one_short = rules.Neighbours(top[:settings.NEAR_ONE_EDIT_SHORT_TOP])
        self.inflected = inflected_endings(lang.analyses, lang.counts)
        self.real_endings = set()
        self.fragments = rules.Fragments(top[:settings.NEAR_ONE_EDIT_TOP])
        least = cfg.get("shared_endings")
        self.shared_endings = (rules.SharedEndings({w for ws in lang.wordlists for w in ws
                                                    if w.islower()}, least)
                               if least else None)
        self.near_long = rules.Neighbours(list(lang.counts) + sorted(lang.lemmas))
        self.near_two = rules.TwoEdits([f for f in top[:settings.NEAR_TWO_EDITS_TOP] if len(f) >= 6])
        self.near_miss = rules.NearMisses(rules.frequent_forms(lang.counts))
        self.look_alikes = rules.LookAlikes([f for f in top[:settings.LOOK_ALIKE_TOP] if len(f) >= 5],
                                            settings.LOOK_ALIKE_DICE, settings.LOOK_ALIKE_DICE_LONG)
        self.skeletons = {rules.skeleton(f, self.vowels) for f in top[:30000] + shapes
                          if len(f) >= settings.SKELETON_MIN - 1}
        self.words = (set(lang.counts) | set().union(*lang.wordlists) | {k[0] for k in lang.ranks}
                      | set().union(*lang.neighbour_wordlists) | all_forms)
        self.words |= {strip_accents(w) for w in self.words}
        self.offensive = sorted(w for w in (lang.offensive | lang.block) if len(w) >= 4 and " " not in w)

    def quick(self, c, template=None):
        """Why c may not be a control item, or None. The letter sequences of
        template, the real word c was made from, count as attested."""
        if not rules.attested_in(c, self.grams, template):
            return "unattested letter sequence"
        if self.unattested_ending(c):
            return "unattested ending"
        if broken_suffix(c, self.suffixes, self.suffix_ends):
            return "broken suffix"
        if c in self.words or strip_accents(c) in self.words:
            return "a word of the language, a neighbour or a test language"
        if c in self.lang.block:
            return "hand-struck"
        if any(o in c for o in self.offensive):
            return "contains an offensive word"
        if (self.near_one if len(c) >= settings.NEAR_MISS_ONE_EDIT_MIN
                else self.near_one_short).near(c):
            return "one edit from a common form"
        if looks_inflected(c, self.inflected, self.real_endings):
            return "looks conjugated or inflected"
        if self.fragments.of(c):
            return "piece of a common word"
        if self.shared_endings is not None and self.shared_endings.of(c):
            return "ending of words"
        if len(c) >= 7 and self.near_long.near(c):
            return "one edit from a form or lemma"
        if len(c) >= settings.NEAR_TWO_EDITS_LENGTH and self.near_two.near(c):
            return "two edits from a very common form"
        if self.near_miss.of(c):
            return "near miss of a frequent form"
        if len(c) >= 6 and self.look_alikes.near(c):
            return "looks like a misspelling"
        if len(c) >= settings.SKELETON_MIN and rules.skeleton(c, self.vowels) in self.skeletons:
            return "consonants of a common word"
        if rules.contains_word(c, self.inner_words, self.lang.cfg["inner_word_min"]):
            return "holds a common word"
        return None

    def unattested_ending(self, c):
        return bool(self.lang.cfg.get("attested_endings")) and unattested_ending(c, self.endings)

    def known(self, cands):
        """The candidates that a dictionary or analyser of the language or of
        a neighbour knows, as {candidate: reason}."""
        cfg = self.lang.cfg
        out = {}
        import catalogue
        for d in catalogue.HUNSPELL[self.lang.code] + cfg["neighbours"]["hunspell"]:
            for c in lexicon.hunspell_accepts(cands, d):
                out.setdefault(c, "hunspell " + d + " accepts")
        for a in [cfg["analyser"]] + cfg["neighbours"]["analysers"]:
            for c in lexicon.analyser_knows(cands, a):
                out.setdefault(c, "apertium " + a.split("/")[-1].split(".")[0] + " knows")
        return out


def inflected_endings(analyses, counts):
    """{ending: share of citation forms} for endings of 2-4 letters that end
    at least INFLECTED_ENDING_MIN analysed forms of the subtitles: a form is a
    citation form when one of its readings has it as its lemma."""
    seen = {}
    for f, readings in analyses.items():
        if not readings or counts.get(f, 0) < settings.GRAM_FORM_COUNT:
            continue
        citation = any(lemma.lower() == f for lemma, _ in readings)
        for n in (2, 3, 4):
            if len(f) > n:
                a, b = seen.get(f[-n:], (0, 0))
                seen[f[-n:]] = (a + citation, b + 1)
    return {e: a / b for e, (a, b) in seen.items() if b >= settings.INFLECTED_ENDING_MIN}


def looks_inflected(c, inflected, real_endings):
    """Whether c ends as mostly inflected forms do (the longest ending with
    enough evidence decides), and no real items of the language end so.
    real_endings: endings of 2-4 letters that INFLECTED_REAL_MIN real items
    show."""
    for n in (4, 3, 2):
        e = c[-n:]
        if len(c) > n and e in inflected:
            return inflected[e] < settings.INFLECTED_CITATION_SHARE and e not in real_endings
    return False


def real_item_endings(real):
    """The endings of 2-4 letters that at least INFLECTED_REAL_MIN of the real
    items show."""
    seen = {}
    for w in real:
        for n in (2, 3, 4):
            if len(w) > n:
                seen[w[-n:]] = seen.get(w[-n:], 0) + 1
    return {e for e, k in seen.items() if k >= settings.INFLECTED_REAL_MIN}


def unattested_ending(c, endings):
    """Whether c's last letters end fewer than two real words, or, from
    RARE_ENDING_FROM letters, its ending is rare and the letter before it is
    not one it has in real words (Spanish "-stión" is attested, "-atión" is
    not). In a shorter word those letters are most of the word, not an
    ending. endings: ending -> number of real words (ending_counts)."""
    n = settings.ENDING_LETTERS
    if len(c) <= n:
        return False
    seen = endings.get(c[-n:], 0)
    if seen < 2:
        return True
    return (seen < settings.RARE_ENDING and len(c) >= settings.RARE_ENDING_FROM
            and endings.get(c[-n - 1:], 0) < 2)


def ending_counts(words, lengths):
    """ending -> how many of words end so, for endings of each of lengths
    (a word shorter than a length counts whole)."""
    out = {}
    for f in words:
        for n in lengths:
            out[f[-n:]] = out.get(f[-n:], 0) + 1
    return out


def broken_suffix(c, suffixes, ends):
    """Whether c ends in one of suffixes ({suffix: letters}) but its last
    letters, that many, end fewer than two real words: Portuguese "-ente"
    after "cont" is attested ("contente"), after "cabituant" it reads as a
    broken adverb ("cabituantente"). ends: ending -> number of real words."""
    for suffix, n in suffixes.items():
        if c.endswith(suffix) and len(c) >= n and ends.get(c[-n:], 0) < 2:
            return True
    return False


def like_template(c, template):
    """Why a candidate reads as a misspelling of the headword it was made
    from ("unexplinably", "marceptible"), or None."""
    a, b = rules.trigrams(c), rules.trigrams(template)
    if 2 * len(a & b) / (len(a) + len(b)) >= settings.TEMPLATE_DICE:
        return "looks like its template"
    return None


MAKERS = {"clusters": Maker, "syllables": syllables.SyllableMaker}


def short_templates(lang, taken, analyse=None):
    """Content lemmas of the subtitles, and dictionary forms of the
    language's word lists that the analyser reads as their own content lemma,
    that are in neither taken nor the block lists: every one of at most
    SHORT_WORDLIST_TEMPLATE letters, and the MIDDLE_TEMPLATES commonest in the
    subtitles of up to MIDDLE_WORDLIST_TEMPLATE letters, where candidates are
    scarcer than real items too:
    templates besides the headwords. Short strings are mostly words or near
    misses of words, so few short candidates survive the rules, and the
    headwords alone leave short control items far scarcer than short real
    items. analyse: forms -> {form: [(lemma, tags)]}, by default the
    language's analyser."""
    import lemmas
    cfg = lang.cfg
    letters, vowels = set(cfg["letters"]), set(cfg["vowels"])
    words = sorted(w for w in set().union(*lang.wordlists) | set(lang.lemmas)
                   if settings.MIN_PSEUDO_LENGTH <= len(w) <= settings.MIDDLE_WORDLIST_TEMPLATE
                   and set(w) <= letters and set(w) & vowels and w not in taken
                   and w not in lang.block and w not in lang.offensive and w not in lang.stop
                   and w not in lang.names)
    readings = (analyse or (lambda forms: lexicon.analyse(forms, cfg["analyser"])))(words)
    own = [w for w in words if w in lang.lemmas
           or any(lemmas.reading_key(l, t) == (w, "C") for l, t in readings.get(w, []))]
    # of the longer ones, the commonest in the subtitles first
    longer = sorted((w for w in own if len(w) > settings.SHORT_WORDLIST_TEMPLATE),
                    key=lambda w: (-lang.counts.get(w, 0), w))[:settings.MIDDLE_TEMPLATES]
    return sorted([w for w in own if len(w) <= settings.SHORT_WORDLIST_TEMPLATE] + longer)


def candidates(lang, templates, rule, seed, maker="clusters", score=None):
    """{candidate: template} of the survivors, each template with its own
    random stream, so a hand strike changes little. maker: "clusters" swaps
    consonant or vowel clusters (Maker), "syllables" onsets, nuclei or codas
    (syllables.SyllableMaker). score: word -> how likely a letter model finds
    its letters, for the syllable maker to choose among the parts it draws
    on every other try, and for the rules to judge a template's variants
    likeliest first."""
    import catalogue
    lemmas = {}
    for w in lang.lemmas:
        for n in (2, 3):
            lemmas[w[-n:]] = lemmas.get(w[-n:], 0) + 1
    total = len(lang.lemmas)
    common = {e for e, n in lemmas.items() if n >= settings.COMMON_ENDING_SHARE * total}
    maker = MAKERS[maker]([w for _, w in lang.shapes], lang.cfg["vowels"], common)
    found = {}
    verdicts = {}     # (candidate, template) -> why the rules reject it (None: they do not)
    every = getattr(maker, "every_variant", None)
    for t in templates:
        rng = random.Random(f"{seed}:{lang.code}:{t}")
        # short strings are mostly words or near misses of words: short
        # templates get more tries, so that short control items, and control
        # items with neighbours, are not scarce; a template stops when its
        # last tries made nothing it had not made before
        short = len(t) <= settings.SHORT_TEMPLATE
        made = {}
        stale = 0
        tries = settings.TRIES_SHORT_TEMPLATE if short else settings.TRIES_PER_TEMPLATE
        if every is not None and len(t) <= settings.ENUMERATED_TEMPLATE:
            # the shortest templates give all they can, not what chance draws
            made = {c: i for i, c in enumerate(every(t, rule.grams))}
            tries = 0
        for k in range(tries):
            # every other try lets the letter model choose the parts: the
            # pool then reaches as high on it as the real items without
            # losing the variants that the likeliest parts would miss
            if score is not None and k % 2:
                c = maker.variant(t, rng, rule.grams, score)
            else:
                c = maker.variant(t, rng, rule.grams)
            if c is None:
                continue
            if c in made:
                stale += 1
                if stale >= settings.STALE_TRIES:
                    break
                continue
            stale = 0
            made[c] = len(made)
        # the rules judge the variants likeliest on the letter model first:
        # the rules take the most word-like away, and the survivors of a
        # template in the order made would sit low on it
        order = sorted((c for c in made if c not in found
                        and settings.MIN_PSEUDO_LENGTH <= len(c) <= catalogue.MAX_WORD),
                       key=lambda c: (-score(c), made[c]) if score is not None else made[c])
        got = 0
        for c in order:
            if (c, t) not in verdicts:
                verdicts[(c, t)] = rule.quick(c, t)
            why = verdicts[(c, t)] or like_template(c, t)
            if why:
                lang.reject("pseudo: " + why)
                continue
            found[c] = t
            got += 1
            if got >= settings.SURVIVORS_PER_TEMPLATE:
                break
    known = rule.known(sorted(found))
    for c, why in sorted(known.items()):
        lang.reject("pseudo: " + why.split(" ")[0] + " " + why.split(" ")[-1])
        del found[c]
    return found


# weight of each surface feature (features.FEATURE_NAMES) in the matching
MATCH_WEIGHTS = [0.0, 0.0, 4.0, 1.0, 4.0, 1.0, 2.0, 1.0]
TELLTALE_WEIGHT = 1.5


# the headword of a control item kept from a file whose provenance does not
# name one: no two such items count as made from the same headword
UNKNOWN_TEMPLATE = "-"


class Clashes:
    """Candidates that may not stand beside each other in the files of a
    language: made from the same headword, or within two edits of each other
    (one when either is shorter than 6 letters; accents ignored, a swap one
    edit), so that no control item reads as a
    form of another ("cimir", "cimiré") and the two versions share no control
    item in disguise ("cigatent", "gigatent"). pool: {candidate: headword}."""

    def __init__(self, pool):
        self.pool = pool
        self.made_from = {}
        for c in sorted(pool):
            if pool[c] != UNKNOWN_TEMPLATE:
                self.made_from.setdefault(pool[c], []).append(c)
        folded = {c: rules.fold(c) for c in pool}
        index = {}
        for c in sorted(pool):
            for d in rules.deletions(folded[c], 2):
                index.setdefault(d, []).append(c)
        self.near = {c: set() for c in pool}
        for group in index.values():
            for i, a in enumerate(group):
                for b in group[i + 1:]:
                    limit = rules.clash_edits(a, b)
                    if b not in self.near[a] and rules.osa(folded[a], folded[b], limit) <= limit:
                        self.near[a].add(b)
                        self.near[b].add(a)

    def blocked(self, taken):
        """The candidates that clash with one of taken."""
        out = {c for t in taken for c in self.near.get(t, ())}
        out |= {c for t in taken if t in self.pool for c in self.made_from.get(self.pool[t], ())}
        return out - set(taken)


def match(files_real, pool, surface, reference, seed):
    """Chooses for each file as many control items as it has lines, matched to
    its real items: the real items sorted by word-likeness give evenly spaced
    anchors, and each anchor takes the free candidate nearest in length,
    accents, ending, letter-model scores, neighbourhood and ending frequency.
    The files take turns anchor by anchor, so no version gets the better
    candidates. files_real: [(name, [real words])]; returns {name: [words]}."""
    import numpy as np
    import catalogue
    cands = sorted(pool)
    cv = features.surface_matrix(cands, surface)
    scale = cv.std(axis=0)
    scale[scale == 0] = 1.0
    sig = [tuple(sorted(surface_accents(c, surface))) for c in cands]
    end2 = [c[-2:] for c in cands]
    free = np.ones(len(cands), dtype=bool)
    position = {c: i for i, c in enumerate(cands)}
    clashes = Clashes(pool)
    look = telltale(cands, reference)
    anchors = {}
    for name, real in files_real:
        rv = {w: surface.vector(w) for w in real}
        order = sorted(real, key=lambda w: (rv[w][2], w))
        step = len(order) / catalogue.LINES
        picks = [order[int((k + 0.5) * step)] for k in range(catalogue.LINES)]
        random.Random(f"{seed}:{name}:anchors").shuffle(picks)
        anchors[name] = [(w, np.array(rv[w], dtype=float)) for w in picks]
    out = {name: [] for name, _ in files_real}
    # length and accents are matched exactly where they can be (below)
    weights = np.zeros(cv.shape[1])
    weights[:len(MATCH_WEIGHTS)] = MATCH_WEIGHTS
    for k in range(catalogue.LINES):
        for name, _ in files_real:
            w, v = anchors[name][k]
            d = (np.abs(cv - v) / scale * weights).sum(axis=1)
            d += 20.0 * (cv[:, 0] != v[0])
            ws = tuple(sorted(surface_accents(w, surface)))
            d += np.array([10.0 * (s != ws) + 2.0 * (e != w[-2:]) for s, e in zip(sig, end2)])
            d += TELLTALE_WEIGHT * look
            d[~free] = np.inf
            i = int(np.argmin(d))
            if not np.isfinite(d[i]):
                raise SystemExit(f"{name}: too few pseudoword candidates")
            free[i] = False
            for c in clashes.blocked([cands[i]]):
                free[position[c]] = False
            out[name].append(cands[i])
    return out


# weight of each column of the builder's full vectors (surface features, then
# those of likeness.py) in the matching; the accent letters count apart
FULL_WEIGHTS = [0.0, 0.0, 2.0, 1.0, 1.0, 0.5, 1.0, 0.5,
                4.0, 2.0, 4.0, 1.0, 2.0, 1.0, 2.0, 1.0]
CHEAP_COLUMNS = [2, 3, 6, 8, 9, 12, 14, 15]
# length, accents and the features of likeness.py: how an item looks against
# lexicon A alone. A model on all columns weighs features that say much the
# same thing (two letter models, two neighbourhoods) against each other, and
# a set of control items can look real to it while this one still tells
LEXICON_A_COLUMNS = [0, 1] + list(range(8, 16))


def full_vector(surface_vector, likeness_vector):
    """The builder's vector of an item: the eight surface features, the
    features of likeness.py, then the counts of each accented letter."""
    return surface_vector[:8] + likeness_vector + surface_vector[8:]


def shortlist(files_real, cands, cheap, per_item):
    """The candidates nearest (on the cheap columns, same length and accents
    first) to some real item: for each real item, per_item of them. cheap:
    word -> full vector without the nearest-forms columns."""
    import numpy as np
    C = np.array([cheap[c] for c in cands], dtype=float)
    cols = CHEAP_COLUMNS
    scale = C[:, cols].std(axis=0)
    scale[scale == 0] = 1.0
    keep = set()
    for _, real in files_real:
        for w in real:
            v = np.array(cheap[w], dtype=float)
            d = (np.abs(C[:, cols] - v[cols]) / scale).sum(axis=1)
            d += 3.0 * np.abs(C[:, 0] - v[0])
            d += 3.0 * np.abs(C[:, len(FULL_WEIGHTS):] - v[len(FULL_WEIGHTS):]).sum(axis=1)
            for i in np.argsort(d, kind="stable")[:per_item]:
                keep.add(cands[int(i)])
    return sorted(keep)


# the lexicon-A columns matched by their quantile among the real items of the
# anchor's length group: letter model (mean), nearest forms (OLD20), forms one
# edit away, letter pairs
QUANTILE_COLUMNS = [8, 10, 11, 12]
QUANTILE_WEIGHT = 6.0
# cost of a candidate outside the anchor's length group (taken only when the
# group has no free candidate left)
OTHER_GROUP = 100.0


length_group = bands.length_group


def group_shares(counts, total):
    """total split over the groups in proportion to counts (largest
    remainders, ties to the lower group)."""
    n = sum(counts)
    exact = [total * c / n for c in counts]
    out = [int(e) for e in exact]
    for i in sorted(range(len(counts)), key=lambda i: (-(exact[i] - out[i]), i))[:total - sum(out)]:
        out[i] += 1
    return out


def quantiles(values, reference):
    """The share of reference at or below each of values (mid-rank)."""
    import numpy as np
    ref = np.sort(np.asarray(reference, dtype=float))
    lo = np.searchsorted(ref, values, side="left")
    hi = np.searchsorted(ref, values, side="right")
    return (lo + hi) / (2.0 * max(len(ref), 1))


def match_full(files_real, levels, pool, vectors, seed, fixed=None):
    """Chooses for each file as many control items as it has lines, matched to
    its real items on the builder's full vectors, length group by length group
    (settings.LENGTH_GROUPS): each group's real items give anchors in
    proportion to their number, evenly spaced over the group sorted by the
    letter model of lexicon A, and each anchor takes the free candidate of its
    group nearest in length, accents, letter models, nearest forms, letter
    pairs, ending and beginning, where letter model, nearest forms, forms one
    edit away and letter pairs count by their quantile among the group's real
    items. The files take turns anchor by anchor. fixed: {name: [control
    words]} kept from a reading, which pair off with the anchors of their
    length group and accentedness nearest pair first (by the same distance),
    as many as there are such anchors.
    Returns {name: [words]}."""
    import numpy as np
    import catalogue
    fixed = fixed or {}
    cands = sorted(pool)
    C = np.array([vectors[c] for c in cands], dtype=float)
    cgroup = np.array([length_group(c) for c in cands])
    allv = np.vstack([C] + [np.array([vectors[w] for w in real], dtype=float)
                            for _, real in files_real])
    scale = allv.std(axis=0)
    scale[scale == 0] = 1.0
    weights = np.zeros(C.shape[1])
    weights[:len(FULL_WEIGHTS)] = FULL_WEIGHTS
    weights[QUANTILE_COLUMNS] = 0.0
    acc_cols = slice(len(FULL_WEIGHTS), C.shape[1])
    free = np.ones(len(cands), dtype=bool)
    position = {c: i for i, c in enumerate(cands)}
    clashes = Clashes(pool)
    out = {name: [] for name, _ in files_real}
    groups = range(len(settings.LENGTH_GROUPS))

    def take(word):
        if word in position:
            free[position[word]] = False
        for c in clashes.blocked([word]):
            free[position[c]] = False
    anchors = {}
    quant = {}
    cq = {}

    def distance(name, w, v):
        """Every candidate's distance to w, an anchor of name with vector v."""
        g = length_group(w)
        ref = quant[name][g]
        if (name, g) not in cq:
            cq[(name, g)] = np.column_stack([quantiles(C[:, j], ref[:, i])
                                             for i, j in enumerate(QUANTILE_COLUMNS)])
        vq = np.array([quantiles([v[j]], ref[:, i])[0] for i, j in enumerate(QUANTILE_COLUMNS)])
        d = (np.abs(C - v) / scale * weights).sum(axis=1)
        d += QUANTILE_WEIGHT * np.abs(cq[(name, g)] - vq).sum(axis=1)
        d += 4.0 * np.abs(C[:, 0] - v[0]) + 10.0 * (C[:, 0] != v[0])
        d += 10.0 * np.abs(C[:, acc_cols] - v[acc_cols]).sum(axis=1)
        d += OTHER_GROUP * (cgroup != g)
        return d
    for name, real in files_real:
        by_group = {g: sorted((w for w in real if length_group(w) == g),
                              key=lambda w: (vectors[w][8], w)) for g in groups}
        # each group's real items as the quantile reference of its anchors
        Q = {}
        for g in groups:
            ref = np.array([vectors[w] for w in by_group[g]], dtype=float).reshape(-1, C.shape[1])
            Q[g] = (ref[:, QUANTILE_COLUMNS] if len(ref) else np.zeros((1, len(QUANTILE_COLUMNS))))
        quant[name] = Q
        shares = group_shares([len(by_group[g]) for g in groups], catalogue.LINES)
        picks = []
        for g in groups:
            ws = by_group[g]
            step = len(ws) / shares[g] if shares[g] else 0
            picks += [ws[int((k + 0.5) * step)] for k in range(shares[g])]
        vs = {w: np.array(vectors[w], dtype=float) for w in picks}
        # the kept items and the anchors of their length group and
        # accentedness pair off nearest pair first, by the distance the pool's
        # candidates are matched by, so that when a reading holds more of them
        # than the file has lines, those that match the file best are taken
        # and the rest stay candidates; an anchor short of a kept item like it
        # is filled from the pool, never by a kept item of other lengths or
        # accents (readings keep fewer accented items: paired by a distance
        # that left out accents and letter model, 14 of a French file's 100
        # control items had an accent, for 24 of its anchors)
        kept = fixed.get(name, [])
        rows = np.array([position[c] for c in kept], dtype=int)
        pairs = []
        for w in picks:
            d = distance(name, w, vs[w])[rows]
            pairs += [(float(d[i]), c, w) for i, c in enumerate(kept)
                      if length_group(w) == length_group(c) and accent_key(w) == accent_key(c)]
        pairs.sort()
        paired, used = set(), set()
        for _, c, w in pairs:
            if c in paired or w in used or not free[position[c]]:
                continue     # paired already, or clashes with a kept item taken
            paired.add(c)
            used.add(w)
            out[name].append(c)
            take(c)
        picks = [w for w in picks if w not in used]
        random.Random(f"{seed}:{name}:anchors").shuffle(picks)
        anchors[name] = [(w, vs[w]) for w in picks]
    for k in range(max(len(a) for a in anchors.values())):
        for name, _ in files_real:
            if k >= len(anchors[name]):
                continue
            w, v = anchors[name][k]
            d = distance(name, w, v)
            d[~free] = np.inf
            i = int(np.argmin(d))
            if not np.isfinite(d[i]):
                raise SystemExit(f"{name}: too few pseudoword candidates")
            out[name].append(cands[i])
            take(cands[i])
    return out


def telltale(cands, reference):
    """How much each candidate looks made up to a letter-n-gram naive Bayes
    that tells the candidates from real headwords (out-of-fold, standardised):
    the matching prefers candidates that carry no tell-tale letter sequence."""
    import numpy as np
    from sklearn.feature_extraction.text import CountVectorizer
    from sklearn.model_selection import StratifiedKFold, cross_val_predict
    from sklearn.naive_bayes import MultinomialNB
    ref = sorted(set(reference) - set(cands))
    words = cands + ref
    y = np.array([1] * len(cands) + [0] * len(ref))
    X = CountVectorizer(analyzer="char_wb", ngram_range=(1, 3)).fit_transform(words)
    folds = StratifiedKFold(n_splits=5, shuffle=True, random_state=0)
    p = cross_val_predict(MultinomialNB(alpha=1.0), X, y, cv=folds, method="predict_log_proba")
    z = (p[:, 1] - p[:, 0])[:len(cands)]
    return (z - z.mean()) / (z.std() or 1.0)


def surface_accents(w, surface):
    return [c for c in w if c in surface.accent_letters]


# ---------------------------------------------------------------- refining the set

class FileSet:
    """One file's items as the checker's models see them: the surface
    vectors of its real items and of its current control items, their levels,
    and the letter n-gram counts of each."""

    def __init__(self, levels, controls, vectors, grams, index):
        self.levels = levels           # real word -> level
        self.real = sorted(levels)
        self.controls = list(controls)
        self.vectors = vectors         # every word (real and candidate) -> vector
        self.grams = grams             # sparse rows of letter n-gram counts
        self.index = index             # word -> row of grams

    def words(self):
        return self.real + self.controls

    def labels(self):
        return [0] * len(self.real) + [1] * len(self.controls)

    def arrays(self):
        """(words, labels, surface matrix, letter n-gram rows, the n-gram
        columns those rows use) of the file's items, in words() order."""
        import numpy as np
        words = self.words()
        X = np.array([self.vectors[w] for w in words], dtype=float)
        rows = self.grams[[self.index[w] for w in words]]
        used = np.flatnonzero(np.asarray(rows.sum(axis=0)).ravel())
        return words, np.array(self.labels()), X, rows, used


# the thresholds of features.guesser, as quantiles of a file's scores
GUESSER_QUANTILES = (0.1, 1 / 6, 0.25, 1 / 3, 0.5)


def guesser_expectation(scores, levels):
    """Expected adjusted score of the simulated guesser (features.guesser)
    for each word-likeness score: the counts of yes answers of each level in
    a test of TEST_LINES lines are taken as independent binomials. scores:
    name -> array over the items; levels: array of the items' levels."""
    import numpy as np
    from math import comb
    n = settings.TEST_LINES
    ks = np.arange(n + 1)
    binom = np.array([comb(n, k) for k in ks], dtype=float)

    def pmf(p):
        return binom * p ** ks * (1 - p) ** (n - ks)
    diff = ks[:, None] - ks[None, :]
    pos = np.where(diff > 0, diff, 0)
    out = {}
    for name, sc in scores.items():
        every = np.sort(sc)
        best = 0.0
        for q in GUESSER_QUANTILES:
            cut = every[int(q * len(every))]
            yes = sc >= cut
            p0 = pmf(yes[levels == 0].mean())
            total = 0.0
            for lv in range(1, settings.LEVELS + 1):
                total += pmf(yes[levels == lv].mean()) @ pos @ p0
            best = max(best, settings.POINTS_PER_YES * total)
        out[name] = best
    return out


# the nearest-neighbour judge: how many neighbours, on which features
KNN_NEIGHBOURS = 10
KNN_FEATURES = len(FULL_WEIGHTS)


def all_likeness(X):
    """The word-likeness scores of the checker's guesser (features.py) and
    those of lexicon A (likeness.py: letter model, nearest forms, letter
    pairs, ending, and their standardised sum), over rows of full vectors."""
    out = features.likeness_scores(X)
    a = {"a-letter-lm": X[:, 8], "a-old20": -X[:, 10], "a-pairs": X[:, 12], "a-ending": X[:, 14]}
    z = [(v - v.mean()) / (v.std() or 1.0) for v in a.values()]
    a["a-combined"] = sum(z)
    out.update(a)
    return out


def control_share_near(points, X, y, exclude=None):
    """For each row of points, the share of control items (y == 1) among its
    KNN_NEIGHBOURS nearest items of X on the main surface features,
    standardised over X; exclude[i] is a row of X that point i may not count
    (itself), or -1. Where control items crowd more than real items, a
    nonlinear model can tell them apart even when every feature has the same
    mean: this share is the builder's measure of such crowding."""
    import numpy as np
    from scipy.spatial.distance import cdist
    k = KNN_FEATURES
    sd = X[:, :k].std(axis=0)
    sd[sd == 0] = 1.0
    d = cdist(points[:, :k] / sd, X[:, :k] / sd, "sqeuclidean")
    if exclude is not None:
        rows = np.flatnonzero(exclude >= 0)
        d[rows, exclude[rows]] = np.inf
    near = np.argpartition(d, KNN_NEIGHBOURS - 1, axis=1)[:, :KNN_NEIGHBOURS]
    return y[near].mean(axis=1)


def boosting_model(seed=1):
    """The refining's nonlinear model: gradient-boosted trees, seeded."""
    from sklearn.ensemble import GradientBoostingClassifier
    return GradientBoostingClassifier(n_estimators=settings.BOOSTING_TREES,
                                      max_depth=settings.BOOSTING_DEPTH,
                                      learning_rate=settings.BOOSTING_RATE, random_state=seed)


class Judge:
    """The figures of the checker for a file's items, computed as the checker
    computes them (same models, same folds), the builder's own (a logistic
    regression and gradient boosting on lexicon A alone, the crowding of
    control items), and the builder's loss: how far they exceed targets set
    safely under the checker's bars."""

    AUC_TARGET = 0.58
    BOOSTING_TARGET = 0.60
    GUESSER_TARGET = 470.0
    PAIR_TARGET = 0.02

    def __init__(self, repeats, boosting_repeats=1):
        self.repeats = repeats
        self.boosting_repeats = boosting_repeats

    def boosting(self, fs):
        """The cross-validated AUC of gradient boosting on length, accents and
        the features of lexicon A, on the refining's folds. Linear models on
        the same columns can be at target while trees still tell the control
        items apart through how the features go together (a length whose
        control items sit low on the letter model)."""
        words, y, X, rows, used = fs.arrays()
        return features.cv_auc(boosting_model, X[:, LEXICON_A_COLUMNS], y, 1, self.boosting_repeats)

    def figures(self, fs, boosted=None):
        """The figures of fs; boosted: the gradient boosting figure to use
        instead of computing it (the swap trials share the current one, and
        only the best of them are judged by the trees)."""
        import numpy as np
        words, y, X, rows, used = fs.arrays()
        res = {"logistic": features.cv_auc(features.logistic_model, X, y, 1, self.repeats),
               "a-logistic": features.cv_auc(features.logistic_model, X[:, LEXICON_A_COLUMNS], y, 1,
                                             self.repeats),
               "ngram-nb": features.cv_auc(features.ngram_model, rows[:, used], y, 1, self.repeats)}
        res["letter-lm"] = features.auc(list(-X[:, 2]), list(y))
        res["a-letter-lm"] = features.auc(list(-X[:, 8]), list(y))
        res["a-old20"] = features.auc(list(X[:, 10]), list(y))
        near = control_share_near(X, X, y, np.arange(len(y)))
        res["neighbours-knn"] = features.auc(list(near), list(y))
        res["a-letter-lm-groups"] = group_auc(-X[:, 8], y, X[:, 0])
        res["a-boosting"] = self.boosting(fs) if boosted is None else boosted
        levels = np.array([fs.levels[w] for w in fs.real] + [0] * len(fs.controls))
        g = guesser_expectation(all_likeness(X), levels)
        return res, g

    def target(self, measure):
        return self.BOOSTING_TARGET if measure == "a-boosting" else self.AUC_TARGET

    def loss(self, figs):
        auc, g = figs
        out = sum(max(0.0, (a - self.target(m)) / 0.01) ** 2 for m, a in auc.items())
        out += sum(max(0.0, (x - self.GUESSER_TARGET) / 10.0) ** 2 for x in g.values())
        return out

    def pair_loss(self, a, b):
        return sum(max(0.0, (abs(a[0][m] - b[0][m]) - self.PAIR_TARGET) / 0.01) ** 2 for m in a[0])


def fakeness(fs, cands, figs):
    """How much each of cands looks made up to models trained on the file's
    current items (a logistic regression on surface features, a letter-n-gram
    naive Bayes), and how far it falls below the real items on the scores
    whose guesser is above target: lower is better."""
    import numpy as np
    words, y, X, rows, used = fs.arrays()
    C = np.array([fs.vectors[w] for w in cands], dtype=float)
    out = features.logistic_model().fit(X, y).decision_function(C)
    out = out / (out.std() or 1.0)
    a = features.logistic_model().fit(X[:, LEXICON_A_COLUMNS], y).decision_function(
        C[:, LEXICON_A_COLUMNS])
    out = out + a / (a.std() or 1.0)
    nb = features.ngram_model().fit(rows[:, used], y)
    lp = nb.predict_log_proba(fs.grams[[fs.index[w] for w in cands]][:, used])
    z = lp[:, 1] - lp[:, 0]
    out = out + z / (z.std() or 1.0)
    # crowding: candidates where control items are already dense look made
    # up; those where real items outnumber them fill the gaps of the spread
    pos = {w: i for i, w in enumerate(words)}
    exclude = np.array([pos.get(w, -1) for w in cands])
    near = control_share_near(C, X, y, exclude)
    out = out + (near - near.mean()) / (near.std() or 1.0)
    auc, g = figs
    if auc.get("a-boosting", 0.0) > Judge.BOOSTING_TARGET:
        trees = boosting_model().fit(X[:, LEXICON_A_COLUMNS], y)
        b = trees.decision_function(C[:, LEXICON_A_COLUMNS])
        out = out + (b - b.mean()) / (b.std() or 1.0)
    allv = np.vstack([X, C])
    scores = all_likeness(allv)
    for name, v in scores.items():
        excess = max(0.0, (g[name] - Judge.GUESSER_TARGET) / 50.0)
        if excess:
            real = v[:len(fs.real)]
            out = out - excess * (v[len(words):] - real.mean()) / (real.std() or 1.0)
            # the guesser says no below a quantile of the file: a control
            # item under a cut counts whole, one just above it not at all
            out = out + excess * below_cuts(v[len(words):], v[:len(words)])
    excess = max(0.0, (auc.get("a-letter-lm-groups", 0.0) - Judge.AUC_TARGET) / 0.05)
    if excess:
        out = out - excess * group_z(list(zip(C[:, 8], C[:, 0])), X, y)
    return out


def group_auc(scores, y, lengths):
    """The AUC of scores within each group of lengths
    (settings.LENGTH_GROUPS), averaged with the groups' control items as
    weights: over the file a letter model may tell control items little
    while within one length they all sit low on it, which a tree model finds
    through length, and which puts them under the guesser's thresholds."""
    import numpy as np
    groups = np.array([length_group("x" * int(n)) for n in lengths])
    total, weight = 0.0, 0
    for g in sorted(set(groups.tolist())):
        rows = groups == g
        n = int(y[rows].sum())
        if n and n < rows.sum():
            total += n * features.auc(list(scores[rows]), list(y[rows]))
            weight += n
    return total / weight if weight else 0.5


def group_z(values, X, y):
    """values (rows of full vectors' column 8, the letter model of lexicon
    A) as z-scores among the real items of their own length group."""
    import numpy as np
    real = X[y == 0]
    rg = np.array([length_group("x" * int(n)) for n in real[:, 0]])
    out = np.zeros(len(values))
    for i, (v, n) in enumerate(values):
        ref = real[rg == length_group("x" * int(n)), 8]
        if len(ref) > 1:
            out[i] = (v - ref.mean()) / (ref.std() or 1.0)
    return out


def below_cuts(values, items):
    """For each of values, how many of the guesser's thresholds (the
    quantiles of items' scores that features.guesser tries) it falls under."""
    import numpy as np
    every = np.sort(np.asarray(items, dtype=float))
    cuts = np.array([every[int(q * len(every))] for q in GUESSER_QUANTILES])
    return (np.asarray(values, dtype=float)[:, None] < cuts[None, :]).sum(axis=1)


def refine(files, chosen, pool, vectors, log=None, max_rounds=500, tries=8):
    """Swaps control items for free candidates until the checker's models
    (cross-validated AUCs, the simulated guesser, and for two versions the
    difference of their AUCs) are under targets below the bars, or no swap
    helps. files: {name: {real word: level}}; chosen: {name: [control words]}
    from match(); returns {name: [control words]}. Deterministic: every
    choice is a stable sort of the candidates in their sorted order."""
    from sklearn.feature_extraction.text import CountVectorizer
    cands = sorted(pool)
    allw = sorted(set(cands) | {w for lv in files.values() for w in lv})
    vec = CountVectorizer(analyzer="char_wb", ngram_range=(1, 3))
    grams = vec.fit_transform(allw).tocsr()
    index = {w: i for i, w in enumerate(allw)}
    sets = {n: FileSet(files[n], chosen[n], vectors, grams, index) for n in files}
    taken = {w for ws in chosen.values() for w in ws}
    clashes = Clashes(pool)
    names = sorted(sets)
    # cheap figures (one repeat of the folds) first, then the checker's own
    stages = ((1, 1, max_rounds), (settings.CV_REPEATS, 2, max_rounds // 10))
    for repeats, boosting, rounds in stages:
        judge = Judge(repeats, boosting)
        sets, taken = refine_rounds(sets, taken, cands, judge, names, vectors, grams, index,
                                    log, rounds, tries, clashes)
    if log:
        for n in names:
            auc, g = judge.figures(sets[n])
            log(f"{n}: AUC " + " ".join(f"{m} {a:.3f}" for m, a in auc.items())
                + "; expected guesser " + " ".join(f"{m} {x:.0f}" for m, x in g.items()))
    return {n: sets[n].controls for n in names}


def like_for_like(word, free, least):
    """The candidates of free that may take word's place: of its length and
    accentedness, or when fewer than least are, of its length, or else one
    letter longer or shorter within its length group (settings.LENGTH_GROUPS).
    The matching gave the control items the lengths and accents of the real
    items; swaps that chose among every length would undo that, and a
    nonlinear model sees a length that is short of control items even where
    every mean agrees. Short candidates are few: a 4-letter control item
    swapped for one of 5 letters whenever fewer than least of 4 were free
    left Spanish files 2 control items of 3-4 letters for 31 real items."""
    group = length_group(word)
    for keep in (lambda c: len(c) == len(word) and accent_key(c) == accent_key(word),
                 lambda c: len(c) == len(word),
                 lambda c: abs(len(c) - len(word)) <= 1 and length_group(c) == group):
        out = [c for c in free if keep(c)]
        if len(out) >= least:
            return out
    return out


# swap trials of a round that the gradient boosting judges (it costs most)
BOOSTED_TRIALS = 1


def refine_rounds(sets, taken, cands, judge, names, vectors, grams, index, log, max_rounds, tries,
                  clashes):
    """The swap rounds of refine() under one judge."""
    import numpy as np
    figs = {n: judge.figures(sets[n]) for n in names}

    def total(f):
        t = sum(judge.loss(f[n]) for n in names)
        if len(names) == 2:
            t += judge.pair_loss(f[names[0]], f[names[1]])
        return t
    current = total(figs)
    stuck = {n: set() for n in names}
    idle = 0
    for rnd in range(max_rounds):
        if current == 0:
            break
        moved = False
        for n in names:
            if judge.loss(figs[n]) == 0 and (len(names) == 1 or judge.pair_loss(*[figs[m] for m in names]) == 0):
                continue
            fs = sets[n]
            own = fakeness(fs, fs.controls, figs[n])
            order = [i for i in np.argsort(-own, kind="stable") if fs.controls[i] not in stuck[n]]
            if not order:
                continue
            worst = int(order[0])
            out_word = fs.controls[worst]
            blocked = clashes.blocked(taken - {out_word})
            free = like_for_like(out_word, [c for c in cands if c not in taken and c not in blocked],
                                 tries)
            if not free:
                stuck[n].add(out_word)
                continue
            fk = fakeness(fs, free, figs[n])
            trials = []
            for j in np.argsort(fk, kind="stable")[:tries]:
                trial = list(fs.controls)
                trial[worst] = free[int(j)]
                fs2 = FileSet(fs.levels, trial, vectors, grams, index)
                f2 = dict(figs)
                f2[n] = judge.figures(fs2, boosted=figs[n][0]["a-boosting"])
                trials.append((total(f2), len(trials), free[int(j)], fs2))
            # the trees judge only the trials best on the other figures
            best = None
            for _, _, word, fs2 in sorted(trials)[:BOOSTED_TRIALS]:
                f2 = dict(figs)
                f2[n] = judge.figures(fs2)
                t = total(f2)
                if t < current and (best is None or t < best[0]):
                    best = (t, word, fs2, f2[n])
            if best is None:
                stuck[n].add(out_word)
                continue
            current, word, sets[n], figs[n] = best[0], best[1], best[2], best[3]
            taken.discard(out_word)
            taken.add(word)
            stuck[n] = set()
            moved = True
        if log and rnd % 20 == 0:
            log(f"refine round {rnd}: loss {current:.1f} " + "; ".join(
                f"{n} " + " ".join(f"{a:.3f}" for a in figs[n][0].values()) + " / "
                + " ".join(f"{g:.0f}" for g in figs[n][1].values()) for n in names))
        idle = 0 if moved else idle + 1
        if idle >= 15:
            break
    return sets, taken
