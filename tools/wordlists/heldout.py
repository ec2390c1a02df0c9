# SPDX-License-Identifier: GPL-3.0-or-later
"""The checker's held-out judges of the word files.

Everything here is trained on lexicon B, aspell's dictionaries of the
language expanded to every form, which the builder never reads (the builder's
own models learn from the subtitle lists and Debian's word lists). The
builder imports nothing of this module, so no choice of control items can
have been tuned to these figures.

- surface features against B: length, accents, a letter language model
  (interpolated Kneser-Ney, order 5), the mean edit distance to the 20
  nearest forms of B (OLD20), the number of forms one edit away, how common
  the item's letter pairs, ending and beginning are among the forms of B;
- models: a logistic regression (linear), gradient-boosted trees and a random
  forest (nonlinear), all cross-validated on the file's items, and the letter
  language model alone (unsupervised);
- the simulated candidate who knows no word and says yes to what B's scores
  find word-like;
- the rules on control items: no form of B, no near miss of a frequent form,
  nothing shared in disguise with the other version.

No item is judged by a model that has seen it: the items of the language's
files and the forms of B that belong to the lemmas of their real items (their
inflected forms, which a candidate who does not know the word cannot know)
are left out of B.
"""

import math
import subprocess
from collections import Counter

import numpy as np
from sklearn.ensemble import HistGradientBoostingClassifier, RandomForestClassifier
from sklearn.linear_model import LogisticRegression
from sklearn.metrics import roc_auc_score
from sklearn.model_selection import StratifiedKFold, cross_val_predict
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import StandardScaler
from threadpoolctl import threadpool_limits

import settings
from rules import clash_edits, fold as _fold, osa

# The checker's bars are held by models trained on lexicon B, aspell's
# dictionaries expanded to every form (or, for pt_BR, whose expansion runs to
# millions of enclitic forms, its headwords), which the builder never reads.
HELDOUT = {
    "aspell": {
        # (dictionary, language of its affix rules, or None for headwords only)
        "en": [("en_US", "en"), ("en_GB", "en")],
        "fr": [("fr", "fr")],
        "es": [("es", "es")],
        "pt": [("pt_PT", "pt_PT"), ("pt_BR", None)],
        "sv": [("sv", "sv")],
    },
    "lm_order": 5,              # letter language model (interpolated Kneser-Ney)
    "lm_discount": 0.75,
    "family_longer": 6,         # inflected forms of an item are at most this much longer
    "old_k": 20,                # OLD20: mean edit distance to the 20 nearest forms
    "old_window": 4,            # ... among forms at most this many letters longer or shorter
    "folds": 5,
    "repeats": 4,
    "forest_trees": 200,
    "forest_repeats": 2,
    "seed": 4242,
    "guesser_tests": 2000,
    "guesser_seed": 11,
    "guesser_quantiles": (0.1, 1 / 6, 0.25, 1 / 3, 0.5),
    "auc_max": 0.65,            # every held-out AUC
    "guesser_max": 600,         # the held-out guesser's best mean score
    "parallel_auc": 0.05,       # two versions of a language
    "parallel_guesser": 150,
}

H = HELDOUT


class HeldOutError(Exception):
    pass


# ---------------------------------------------------------------- lexicon B

def _aspell(args, data=None):
    try:
        p = subprocess.run(["aspell", "--encoding=utf-8"] + args, input=data,
                           capture_output=True)
    except FileNotFoundError:
        raise HeldOutError("aspell is not installed")
    if p.returncode != 0:
        raise HeldOutError(f"aspell {' '.join(args)} failed: "
                           f"{p.stderr.decode(errors='replace').strip()}")
    return p.stdout


def aspell_forms(dictionary, expand):
    """The forms of an aspell dictionary: every form that the affix rules of
    language `expand` make, or (expand None) its headwords only."""
    dump = _aspell(["-d", dictionary, "dump", "master"])
    if not dump.strip():
        raise HeldOutError(f"aspell dictionary {dictionary} is missing or empty")
    if expand:
        dump = _aspell(["-l", expand, "expand"], dump)
    text = dump.decode("utf-8", errors="replace")
    return {w.split("/", 1)[0] for w in text.split()}


_LEXICONS = {}


def lexicon_b(lang):
    """Lexicon B of a language: lower-case forms of the language's letters
    (read once a process)."""
    if lang not in _LEXICONS:
        _LEXICONS[lang] = frozenset(_read_lexicon_b(lang))
    return _LEXICONS[lang]


def _read_lexicon_b(lang):
    letters = set(settings.LANGS[lang]["letters"]) | set(settings.LANGS[lang].get("ligatures", {}))
    out = set()
    for dictionary, expand in H["aspell"][lang]:
        out |= {w for w in aspell_forms(dictionary, expand)
                if 2 <= len(w) <= 24 and set(w) <= letters}
    return out


def family_forms(forms, items, analyse):
    """The forms that belong to the lemma of one of the items ("hermanas",
    "hermano" of "hermana"). Only forms that share most of an item's beginning
    and are not much longer are asked about (inflection changes endings)."""
    items = sorted(set(items))
    if not items:
        return set()
    longest = {}   # beginning -> the longest form asked about
    for w in items:
        s = w[:max(3, len(w) - 3)]
        longest[s] = max(longest.get(s, 0), len(w) + H["family_longer"])
    lengths = sorted({len(s) for s in longest})
    asked = sorted(f for f in forms
                   if any(len(f) <= longest.get(f[:n], -1) for n in lengths))
    readings = analyse(items + asked)
    lemmas = set(items)
    for w in items:
        lemmas |= {lemma.lower() for lemma, _ in readings.get(w, [])}
    return {f for f in asked
            if f in lemmas or {lemma.lower() for lemma, _ in readings.get(f, [])} & lemmas}


# ---------------------------------------------------------------- letter language model

class KneserNey:
    """Letter n-gram model with interpolated Kneser-Ney smoothing: the highest
    order uses counts, lower orders continuation counts (in how many contexts
    a letter sequence occurs), down to a uniform distribution over the
    letters and the word end."""

    def __init__(self, words, letters, order=None, discount=None):
        order = order or H["lm_order"]
        self.order = order
        self.d = discount or H["lm_discount"]
        self.uniform = 1.0 / (len(set(letters)) + 1)
        pad = "^" * (order - 1)
        top = Counter()
        for w in words:
            s = pad + w + "$"
            top.update(s[i:i + order] for i in range(len(s) - order + 1))
        # counts[n]: n-gram -> count (raw at the top order, continuation below)
        self.counts = {order: top}
        for n in range(order - 1, 0, -1):
            cont = Counter()
            for g in self.counts[n + 1]:
                cont[g[1:]] += 1
            self.counts[n] = cont
        self.ctx_total = {}
        self.ctx_types = {}
        for n, grams in self.counts.items():
            tot = Counter()
            typ = Counter()
            for g, c in grams.items():
                tot[g[:-1]] += c
                typ[g[:-1]] += 1
            self.ctx_total[n] = tot
            self.ctx_types[n] = typ
        self.cache = {}

    def prob(self, history, c):
        key = (history, c)
        p = self.cache.get(key)
        if p is not None:
            return p
        p = self.uniform
        for n in range(1, self.order + 1):
            h = history[len(history) - (n - 1):] if n > 1 else ""
            tot = self.ctx_total[n].get(h, 0)
            if not tot:
                continue
            c_n = self.counts[n].get(h + c, 0)
            p = max(c_n - self.d, 0) / tot + self.d * self.ctx_types[n][h] / tot * p
        self.cache[key] = p
        return p

    def logprobs(self, word):
        s = "^" * (self.order - 1) + word + "$"
        return [math.log(self.prob(s[i - self.order + 1:i], s[i]))
                for i in range(self.order - 1, len(s))]


# ---------------------------------------------------------------- neighbourhoods

class Neighbourhood:
    """Edit distances from a word to the forms of B: the mean over the
    nearest k (OLD20) and the number one edit away. Exact: forms are measured
    in rising order of a lower bound of their distance (the longer length less
    the letters in common, accents folded) until
    no unmeasured form can come nearer than the k-th nearest."""

    def __init__(self, words, k=None):
        import Levenshtein
        self.distance = Levenshtein.distance
        self.k = k or H["old_k"]
        self.words = sorted(words, key=lambda w: (len(w), w))
        folded = [_fold(w) for w in self.words]
        alphabet = sorted({c for w in folded for c in w})
        self.index = {c: i for i, c in enumerate(alphabet)}
        # one row of counts a letter
        width = max(map(len, folded), default=1)
        codes = np.array(folded, dtype=f"U{width}").view(np.uint32).reshape(len(folded), width)
        self.bags = [(codes == ord(c)).sum(axis=1, dtype=np.int16) for c in alphabet]
        self.lengths = np.array([len(w) for w in self.words], dtype=np.int16)

    def measure(self, w):
        """(mean distance to the k nearest forms, forms one edit away)."""
        q = Counter(_fold(w))
        lo = int(np.searchsorted(self.lengths, len(w) - H["old_window"], side="left"))
        hi = int(np.searchsorted(self.lengths, len(w) + H["old_window"], side="right"))
        # letters in common; the edit distance is at least the longer length less those
        common = np.zeros(hi - lo, dtype=np.int16)
        for c, n in q.items():
            if c in self.index:
                common += np.minimum(self.bags[self.index[c]][lo:hi], n)
        bound = np.maximum(self.lengths[lo:hi], len(w)) - common
        found = []
        t = 0
        while True:
            rows = np.nonzero(bound == t)[0]
            found += [self.distance(w, self.words[lo + r]) for r in rows.tolist()]
            if len(found) >= self.k:
                found.sort()
                del found[self.k:]
                if found[-1] <= t + 1:
                    break
            if t > H["old_window"] + len(w):
                break
            t += 1
        found.sort()
        best = found[:self.k]
        if len(best) < self.k:
            # the window held too few forms; the rest are at least this far
            best += [H["old_window"] + 1] * (self.k - len(best))
        return sum(best) / len(best), sum(1 for d in best if d == 1)


# ---------------------------------------------------------------- surface features against B

FEATURES = ["length", "accents", "lm_mean", "lm_min", "old20", "one_edit", "pairs",
            "ending2", "ending3", "start3"]


class Judge:
    """The held-out features of a language's items, against B without the
    items and their families."""

    def __init__(self, lang, forms, leave_out):
        cfg = settings.LANGS[lang]
        self.letters = cfg["letters"] + "".join(cfg.get("ligatures", {}))
        vocab = sorted(set(forms) - set(leave_out))
        self.size = len(vocab)
        self.lm = KneserNey(vocab, self.letters)
        self.near = Neighbourhood(vocab)
        self.pairs = Counter()
        for w in vocab:
            s = "^" + w + "$"
            self.pairs.update(s[i:i + 2] for i in range(len(s) - 1))
        self.end2 = Counter(w[-2:] for w in vocab)
        self.end3 = Counter(w[-3:] for w in vocab)
        self.start3 = Counter(w[:3] for w in vocab)
        self.cache = {}

    def vector(self, w):
        v = self.cache.get(w)
        if v is None:
            lp = self.lm.logprobs(w)
            old, one = self.near.measure(w)
            s = "^" + w + "$"
            pairs = [math.log1p(self.pairs[s[i:i + 2]]) for i in range(len(s) - 1)]
            v = [len(w), sum(1 for c in w if not ("a" <= c <= "z")), sum(lp) / len(lp), min(lp),
                 old, one, sum(pairs) / len(pairs), math.log1p(self.end2[w[-2:]]),
                 math.log1p(self.end3[w[-3:]]), math.log1p(self.start3[w[:3]])]
            self.cache[w] = v
        return v

    def matrix(self, words):
        return np.array([self.vector(w) for w in words], dtype=float)


_JUDGES = {}


def judge_of(lang, forms, words, real, analyse):
    """The Judge of a language's items: B without the items and the families
    of the real items (kept for the process: a run that checks the same files
    again reuses it)."""
    key = (lang, frozenset(words), frozenset(real))
    if key not in _JUDGES:
        family = family_forms(forms, real, analyse)
        _JUDGES.clear()
        _JUDGES[key] = Judge(lang, forms, set(words) | family)
    return _JUDGES[key]


# ---------------------------------------------------------------- models

def auc(scores, labels):
    return float(roc_auc_score(labels, scores))


def _cv_auc(make, X, y, seed, repeats):
    out = []
    for r in range(repeats):
        folds = StratifiedKFold(n_splits=H["folds"], shuffle=True, random_state=seed + r)
        p = cross_val_predict(make(seed + r), X, y, cv=folds, method="predict_proba")[:, 1]
        out.append(auc(p, y))
    return sum(out) / len(out)


def _linear(_seed):
    return make_pipeline(StandardScaler(), LogisticRegression(max_iter=2000))


def _boosting(seed):
    return HistGradientBoostingClassifier(max_depth=3, learning_rate=0.05, max_iter=150,
                                          min_samples_leaf=10, random_state=seed)


def _forest(seed):
    return RandomForestClassifier(n_estimators=H["forest_trees"], min_samples_leaf=3,
                                  random_state=seed)


MODELS = {"linear": _linear, "boosting": _boosting, "forest": _forest}


def likeness(X):
    """Word-likeness scores a candidate who knows no word can compute from B:
    letter model, nearness to forms of B, common letter pairs and ending, and
    their standardised sum. name -> array (higher: more word-like)."""
    col = {n: i for i, n in enumerate(FEATURES)}
    out = {"letter-lm": X[:, col["lm_mean"]], "old20": -X[:, col["old20"]],
           "pairs": X[:, col["pairs"]], "ending": X[:, col["ending3"]]}
    z = [(v - v.mean()) / (v.std() or 1.0) for v in out.values()]
    out["combined"] = sum(z)
    return out


def guesser(lines, score, seed=H["guesser_seed"]):
    """Mean adjusted score (of 5,000) of a candidate who knows no word and
    says yes to every item whose score reaches a threshold, the best of
    several quantiles of the file's scores; over simulated tests of 20
    random lines. lines: [[(level, word)]]; score: word -> number."""
    every = np.sort(np.array([score[w] for line in lines for _, w in line]))
    levels = np.array([[lv for lv, _ in line] for line in lines])
    values = np.array([[score[w] for _, w in line] for line in lines])
    rng = np.random.default_rng(seed)
    tests = np.array([rng.choice(len(lines), settings.TEST_LINES, replace=False)
                      for _ in range(H["guesser_tests"])])
    best = 0.0
    for q in H["guesser_quantiles"]:
        cut = every[int(q * len(every))]
        yes = values >= cut
        per_line = np.stack([(yes & (levels == lv)).sum(axis=1) for lv in range(6)], axis=1)
        counts = per_line[tests].sum(axis=1)          # tests x 6
        gain = np.clip(counts[:, 1:] - counts[:, :1], 0, None).sum(axis=1)
        best = max(best, float(gain.mean()) * settings.POINTS_PER_YES)
    return best


def figures(items, judge):
    """Held-out figures of one file's items [(line, level, word)]: AUC of
    each model, and the guesser's best mean score for each likeness score."""
    words = [w for _, _, w in items]
    y = np.array([1 if lv == 0 else 0 for _, lv, _ in items])
    X = judge.matrix(words)
    res = {"auc": {}}
    with threadpool_limits(1):   # one core each: the machine is shared
        for name, make in MODELS.items():
            reps = H["forest_repeats"] if name == "forest" else H["repeats"]
            res["auc"][name] = _cv_auc(make, X, y, H["seed"], reps)
    res["auc"]["letter-lm"] = auc(-X[:, FEATURES.index("lm_mean")], y)
    lines = {}
    for i, lv, w in items:
        lines.setdefault(i, []).append((lv, w))
    lines = [lines[i] for i in sorted(lines)]
    res["guesser"] = {name: guesser(lines, dict(zip(words, v.tolist())))
                      for name, v in likeness(X).items()}
    return res


def figure_faults(name, fig):
    faults = []
    for model, a in fig["auc"].items():
        if a > H["auc_max"]:
            faults.append(f"{name}: held-out {model} tells control items from real items with "
                          f"AUC {a:.3f} (at most {H['auc_max']})")
    g = max(fig["guesser"].values())
    if g > H["guesser_max"]:
        by = max(fig["guesser"], key=fig["guesser"].get)
        faults.append(f"{name}: a candidate who knows no word scores {g:.0f} saying yes by "
                      f"held-out {by} (at most {H['guesser_max']})")
    return faults


def parallel_faults(a, b, figs):
    faults = []
    for model in figs[a]["auc"]:
        x, y = figs[a]["auc"][model], figs[b]["auc"][model]
        if abs(x - y) > H["parallel_auc"]:
            faults.append(f"{a}, {b}: held-out {model} AUCs {x:.3f} and {y:.3f} differ by more "
                          f"than {H['parallel_auc']}")
    ga, gb = max(figs[a]["guesser"].values()), max(figs[b]["guesser"].values())
    if abs(ga - gb) > H["parallel_guesser"]:
        faults.append(f"{a}, {b}: held-out guesser scores {ga:.0f} and {gb:.0f} differ by more "
                      f"than {H['parallel_guesser']}")
    return faults


def print_figures(name, fig):
    a = "  ".join(f"{m} {v:.3f}" for m, v in fig["auc"].items())
    g = "  ".join(f"{s} {v:.0f}" for s, v in fig["guesser"].items())
    print(f"{name}: held-out AUC {a}; held-out guesser {g}")


# ---------------------------------------------------------------- rules on control items

def control_faults(name, control, lexicon, near_misses):
    """Control items that are forms of B or near misses of a frequent form."""
    faults = []
    folded = {_fold(w) for w in lexicon}
    for w in control:
        if w in lexicon or _fold(w) in folded:
            faults.append(f"{name}: control item {w!r} is a form of the held-out lexicon")
        if near_misses is not None:
            hit = near_misses.of(w)
            if hit:
                faults.append(f"{name}: control item {w!r} is a misspelling of the frequent "
                              f"form {hit!r}")
    return faults


def version_faults(a, b, controls, templates):
    """Controls of two versions of a language made from the same headword, or
    within two edits of each other (one edit when one has under 6 letters);
    with a == b, controls of one file so near each other (one may read as a
    form of the other: "cimir", "cimiré"). controls: name -> [word]; templates: name -> {word: headword}."""
    faults = []
    if a != b:
        # "-": a file's provenance names no headword for the item
        first = {}
        for w in controls[a]:
            t = templates[a].get(w)
            if t and t != "-":
                first.setdefault(t, w)
        for w in controls[b]:
            t = templates[b].get(w)
            if t and t in first:
                faults.append(f"{a}, {b}: control items {first[t]!r} and {w!r} are made from the "
                              f"same headword {t!r}")
    xs, ys = controls[a], controls[b]
    for i, x in enumerate(xs):
        for y in (ys[i + 1:] if a == b else ys):
            limit = clash_edits(x, y)
            if osa(_fold(x), _fold(y), limit) <= limit:
                where = a if a == b else f"{a}, {b}"
                faults.append(f"{where}: control items {x!r} and {y!r} are within "
                              f"{'two edits' if limit == 2 else 'one edit'}")
    return faults
