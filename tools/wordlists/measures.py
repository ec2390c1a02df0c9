# SPDX-License-Identifier: GPL-3.0-or-later
"""What the checker measures beyond the format: how well models tell the
control items from the real items, what a candidate who knows no word would
score, whether a control item is a word of its language or a neighbour or a
near-miss of a common word, and whether the two versions of a language are
parallel forms."""

import os
import statistics

import features
import lexicon
import output
import rules
import settings
import sources


class LanguageMeasure:
    """A language's vocabulary and letter model, without the items of its
    files (so no item is judged by a model that has seen it)."""

    def __init__(self, lang, leave_out):
        vocab = set()
        for p in settings.LANGS[lang]["wordlists"]:
            vocab |= lexicon.read_wordlist(p)
        analyser = settings.LANGS[lang]["analyser"]
        self.surface = features.Surface(lang, vocab, leave_out,
                                        lambda forms: lexicon.analyse(forms, analyser))
        self.surface.prepare(sorted(leave_out))


def figures(items, surface):
    """AUCs of the models and the simulated guesser's best mean score, for
    one file's items [(line, level, word)]."""
    words = [w for _, _, w in items]
    labels = [1 if lv == 0 else 0 for _, lv, _ in items]
    out = {"auc": features.discriminability(words, labels, surface)}
    lines = {}
    for i, lv, w in items:
        lines.setdefault(i, []).append((lv, w))
    lines = [lines[i] for i in sorted(lines)]
    out["forest"] = features.forest_auc(words, labels, surface)
    out["guesser"] = {name: features.guesser(lines, sc)[0]
                      for name, sc in features.guesser_scores(words, surface).items()}
    return out


def figure_faults(name, fig):
    faults = []
    for model, a in fig["auc"].items():
        if a > settings.AUC_MAX:
            faults.append(f"{name}: control items told from real items with AUC {a:.3f} "
                          f"by {model} (at most {settings.AUC_MAX})")
    for score, g in fig["guesser"].items():
        if g > settings.GUESSER_MAX:
            faults.append(f"{name}: a candidate who knows no word scores {g:.0f} on average "
                          f"saying yes by {score} (at most {settings.GUESSER_MAX})")
    return faults


def neighbour_faults(name, lang, control):
    """Control items that a dictionary, analyser or word list of the language,
    a neighbour or another test language knows."""
    cfg = settings.LANGS[lang]
    faults = []
    known = {}
    for d in cfg["neighbours"]["hunspell"]:
        for w in lexicon.hunspell_accepts(control, d):
            known.setdefault(w, f"hunspell {d}")
    for a in [cfg["analyser"]] + cfg["neighbours"]["analysers"]:
        for w in lexicon.analyser_knows(control, a):
            known.setdefault(w, "apertium " + os.path.basename(a).split(".")[0])
    lists = list(cfg["neighbours"]["wordlists"])
    for other in settings.LANGS.values():
        lists += other["wordlists"]
    for p in sorted(set(lists)):
        wl = lexicon.read_wordlist(p)
        for w in control:
            if w in wl or features.strip_accents(w) in wl:
                known.setdefault(w, "word list " + os.path.basename(p))
    for w in sorted(known):
        faults.append(f"{name}: control item {w!r} is a word for {known[w]}")
    return faults


class Frequencies:
    """The subtitle lists of the five test languages."""

    def __init__(self, freq_dir):
        self.by_lang = {}
        for lang in settings.LANGS:
            self.by_lang[lang] = sources.merge_varieties(sources.variety_counts(lang, freq_dir))
        self.near = {}

    def rules_for(self, lang):
        if lang not in self.near:
            counts = self.by_lang[lang]
            top = sorted(counts, key=lambda f: (-counts[f], f))
            self.near[lang] = (rules.Neighbours(top[:settings.NEAR_ONE_EDIT_TOP]),
                               rules.TwoEdits([f for f in top[:settings.NEAR_TWO_EDITS_TOP]
                                               if len(f) >= settings.NEAR_TWO_EDITS_LENGTH - 2]),
                               rules.Neighbours(top[:settings.NEAR_ONE_EDIT_SHORT_TOP]))
        return self.near[lang]

    def faults(self, name, lang, control):
        faults = []
        one, two, short = self.rules_for(lang)
        for w in control:
            for other, counts in self.by_lang.items():
                if w in counts:
                    faults.append(f"{name}: control item {w!r} is a form of the {other} subtitles")
            # under 5 letters nearly every string is one edit from some frequent
            # form: a short control item keeps clear of the commonest only
            top, near = ((settings.NEAR_ONE_EDIT_TOP, one)
                         if len(w) >= settings.NEAR_MISS_ONE_EDIT_MIN
                         else (settings.NEAR_ONE_EDIT_SHORT_TOP, short))
            if near.near(w):
                faults.append(f"{name}: control item {w!r} is one edit from one of the "
                              f"{top} most frequent forms")
            elif len(w) >= settings.NEAR_TWO_EDITS_LENGTH:
                hit = two.near(w)
                if hit:
                    faults.append(f"{name}: control item {w!r} is two edits from {hit!r}, one of the "
                                  f"{settings.NEAR_TWO_EDITS_TOP} most frequent forms")
        return faults


def english_lookalikes(words, english):
    return sum(1 for w in words if w in english)


def parallel_faults(a, b, items, ranks, figs, english):
    """Band by band, the two versions must match in median lemma rank, in the
    number of items spelled like English words, and in the AUC of each model."""
    faults = []
    rows = []
    for lv in range(1, settings.LEVELS + 1):
        wa = [w for _, l, w in items[a] if l == lv]
        wb = [w for _, l, w in items[b] if l == lv]
        ra = [ranks[a][w] for w in wa if ranks[a].get(w)]
        rb = [ranks[b][w] for w in wb if ranks[b].get(w)]
        if len(ra) != len(wa) or len(rb) != len(wb):
            faults.append(f"{a}, {b}: level {lv}: provenance table lacks lemma ranks")
            continue
        ma, mb = statistics.median(ra), statistics.median(rb)
        if abs(ma - mb) > settings.PARALLEL_RANK_TOLERANCE * min(ma, mb):
            faults.append(f"{a}, {b}: level {lv}: median lemma ranks {ma:.0f} and {mb:.0f} differ "
                          f"by more than {settings.PARALLEL_RANK_TOLERANCE:.0%}")
        la, lb = english_lookalikes(wa, english), english_lookalikes(wb, english)
        if abs(la - lb) > settings.PARALLEL_LOOKALIKE_TOLERANCE:
            faults.append(f"{a}, {b}: level {lv}: {la} and {lb} items spelled like English words")
        rows.append((lv, ma, mb, la, lb))
    if a in figs and b in figs:
        for model in figs[a]["auc"]:
            x, y = figs[a]["auc"][model], figs[b]["auc"][model]
            if abs(x - y) > settings.PARALLEL_AUC_TOLERANCE:
                faults.append(f"{a}, {b}: {model} AUCs {x:.3f} and {y:.3f} differ by more than "
                              f"{settings.PARALLEL_AUC_TOLERANCE}")
    return faults, rows


def read_ranks(path):
    """word -> lemma rank from a provenance table, or None when it cannot be read."""
    try:
        return {w: r for w, (_, r) in output.read_provenance(path).items()}
    except (OSError, ValueError, StopIteration):
        return None


def english_words():
    out = set()
    for p in settings.LANGS["en"]["wordlists"]:
        out |= lexicon.read_wordlist(p)
    return out


def print_figures(name, fig):
    auc = "  ".join(f"{m} {a:.3f}" for m, a in fig["auc"].items())
    g = "  ".join(f"{s} {v:.0f}" for s, v in fig["guesser"].items())
    print(f"{name}: AUC {auc}; guesser {g}")
    if "forest" in fig:
        print(f"{name}: AUC forest {fig['forest']:.3f} (not held to a bar)")
