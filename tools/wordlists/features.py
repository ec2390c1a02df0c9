# SPDX-License-Identifier: GPL-3.0-or-later
"""What a test-wise candidate can see in an item without knowing the word:
its length, its accents, its letter sequences and its ending, judged against
the language's vocabulary. Shared by the builder, which matches its control
items to the real items on these, and the checker, which measures how well
models tell the two apart.
"""

import math
import random
import unicodedata
from collections import Counter

import settings


def strip_accents(w):
    return "".join(c for c in unicodedata.normalize("NFD", w) if not unicodedata.combining(c))


def accented(word, letters):
    """The letters of word that are not plain a-z."""
    return [c for c in word if c in letters and not ("a" <= c <= "z")]


class LetterModel:
    """Letter n-gram model of a vocabulary (Witten-Bell interpolation down to a
    uniform distribution over the language's letters and the word end)."""

    def __init__(self, words, letters, order=settings.NGRAM_ORDER):
        self.order = order
        self.uniform = 1.0 / (len(set(letters)) + 1)
        self.counts = []   # per order n: Counter of n-grams
        self.ctx = []      # per order n: Counter of (n-1)-gram contexts
        self.types = []    # per order n: distinct continuations of a context
        pad = "^" * (order - 1)
        padded = [pad + w + "$" for w in words]
        for n in range(1, order + 1):
            grams = Counter(p[i:i + n] for p in padded for i in range(order - n, len(p) - n + 1))
            ctx = Counter()
            types = Counter()
            for g, c in grams.items():
                ctx[g[:-1]] += c
                types[g[:-1]] += 1
            self.counts.append(grams)
            self.ctx.append(ctx)
            self.types.append(types)
        self.cache = {}

    def prob(self, history, c):
        key = (history, c)
        p = self.cache.get(key)
        if p is not None:
            return p
        p = self.uniform
        for n in range(1, self.order + 1):
            h = history[len(history) - (n - 1):] if n > 1 else ""
            ctx = self.ctx[n - 1].get(h, 0)
            if ctx == 0:
                continue
            t = self.types[n - 1][h]
            p = (self.counts[n - 1].get(h + c, 0) + t * p) / (ctx + t)
        self.cache[key] = p
        return p

    def logprobs(self, word):
        pad = "^" * (self.order - 1)
        s = pad + word + "$"
        return [math.log(self.prob(s[i - self.order + 1:i], s[i]))
                for i in range(self.order - 1, len(s))]


FEATURE_NAMES = ["length", "accents", "lm_mean", "lm_min", "neighbours", "ending2", "ending3",
                 "start2"]


class Surface:
    """Surface features of items of one language, against a vocabulary from
    which the items judged are left out."""

    def __init__(self, lang, vocabulary, leave_out=(), analyse=None):
        self.analyse = analyse
        self.own_forms = {}
        self.letters = settings.LANGS[lang]["letters"] + "".join(
            settings.LANGS[lang].get("ligatures", {}))
        leave = set(leave_out)
        self.vocab = {w for w in vocabulary if w not in leave and set(w) <= set(self.letters)}
        self.model = LetterModel(sorted(self.vocab), self.letters)
        self.end2 = Counter(w[-2:] for w in self.vocab)
        self.end3 = Counter(w[-3:] for w in self.vocab)
        self.start2 = Counter(w[:2] for w in self.vocab)
        self.accent_letters = sorted({c for c in self.letters if not ("a" <= c <= "z")})

    def substitutions(self, w):
        out = []
        for i in range(len(w)):
            for c in self.letters:
                if c != w[i] and w[:i] + c + w[i + 1:] in self.vocab:
                    out.append(w[:i] + c + w[i + 1:])
        return out

    def prepare(self, words):
        """Finds, in one run of the analyser, which neighbours of the words
        are their own inflected forms ("falam" of "falar")."""
        if self.analyse is None:
            return
        words = [w for w in words if w not in self.own_forms]
        near = {w: self.substitutions(w) for w in words}
        asked = sorted(set(words) | {n for ns in near.values() for n in ns})
        lemmas = {f: {l.lower() for l, _ in rs} for f, rs in self.analyse(asked).items()}
        for w in words:
            mine = lemmas.get(w, set()) | {w}
            self.own_forms[w] = {n for n in near[w] if lemmas.get(n, set()) & mine}

    def neighbours(self, w):
        """Coltheart's N: vocabulary words one substitution away, other than
        the word's own inflected forms (when an analyser is given): a
        candidate who knows no word cannot know those, and a made-up word has
        none."""
        if self.analyse is not None and w not in self.own_forms:
            self.prepare([w])
        own = self.own_forms.get(w, ())
        return sum(1 for n in self.substitutions(w) if n not in own)

    def vector(self, w):
        lp = self.model.logprobs(w)
        acc = accented(w, self.letters)
        v = [len(w), len(acc), sum(lp) / len(lp), min(lp),
             math.log1p(self.neighbours(w)), math.log1p(self.end2[w[-2:]]),
             math.log1p(self.end3[w[-3:]]), math.log1p(self.start2[w[:2]])]
        v += [acc.count(c) for c in self.accent_letters]
        return v

    def cheap_vector(self, w):
        """vector() with every one-substitution neighbour counted, the
        item's own forms too (no analyser run)."""
        lp = self.model.logprobs(w)
        acc = accented(w, self.letters)
        v = [len(w), len(acc), sum(lp) / len(lp), min(lp),
             math.log1p(len(self.substitutions(w))), math.log1p(self.end2[w[-2:]]),
             math.log1p(self.end3[w[-3:]]), math.log1p(self.start2[w[:2]])]
        v += [acc.count(c) for c in self.accent_letters]
        return v

    def names(self):
        return FEATURE_NAMES + ["accent " + c for c in self.accent_letters]

    def wordlike(self, w):
        """Unsupervised word-likeness: mean letter log-probability."""
        lp = self.model.logprobs(w)
        return sum(lp) / len(lp)


# ---------------------------------------------------------------- models

def auc(scores, labels):
    """Area under the ROC curve: the chance that a random positive scores above
    a random negative (ties count half)."""
    pos = [s for s, y in zip(scores, labels) if y]
    neg = [s for s, y in zip(scores, labels) if not y]
    if not pos or not neg:
        return 0.5
    order = sorted(range(len(scores)), key=lambda i: scores[i])
    ranks = [0.0] * len(scores)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and scores[order[j + 1]] == scores[order[i]]:
            j += 1
        for k in range(i, j + 1):
            ranks[order[k]] = (i + j) / 2 + 1
        i = j + 1
    rp = sum(r for r, y in zip(ranks, labels) if y)
    return (rp - len(pos) * (len(pos) + 1) / 2) / (len(pos) * len(neg))


def surface_matrix(words, surface):
    """The surface features of each word, one row a word."""
    import numpy as np
    return np.array([surface.vector(w) for w in words], dtype=float)


def cv_auc(make_model, X, y, seed, repeats=settings.CV_REPEATS):
    """Mean AUC of out-of-fold scores over repeated stratified folds; the
    folds of repeat r, and the model (make_model(seed + r)), are seeded with
    seed + r."""
    from sklearn.model_selection import StratifiedKFold, cross_val_predict
    out = []
    for r in range(repeats):
        folds = StratifiedKFold(n_splits=settings.CV_FOLDS, shuffle=True, random_state=seed + r)
        p = cross_val_predict(make_model(seed + r), X, y, cv=folds, method="predict_proba")[:, 1]
        out.append(auc(list(p), list(y)))
    return sum(out) / len(out)


def logistic_model(_seed=None):
    """The logistic regression on standardised surface features."""
    from sklearn.linear_model import LogisticRegression
    from sklearn.pipeline import make_pipeline
    from sklearn.preprocessing import StandardScaler
    return make_pipeline(StandardScaler(), LogisticRegression(max_iter=2000))


def ngram_model(_seed=None):
    """The naive Bayes on letter n-gram counts."""
    from sklearn.naive_bayes import MultinomialNB
    return MultinomialNB(alpha=1.0)


def discriminability(words, labels, surface, seed=1):
    """AUCs with which models tell control items (label 1) from real items:
    'logistic': cross-validated logistic regression on surface features;
    'ngram-nb': cross-validated naive Bayes on letter 1-3-grams of the items;
    'letter-lm': the (unsupervised) letter model of the vocabulary, control
    items being those it finds least word-like."""
    from sklearn.feature_extraction.text import CountVectorizer
    import numpy as np
    y = np.array(labels)
    X = surface_matrix(words, surface)
    res = {}
    res["logistic"] = cv_auc(logistic_model, X, y, seed)
    grams = CountVectorizer(analyzer="char_wb", ngram_range=(1, 3)).fit_transform(words)
    res["ngram-nb"] = cv_auc(ngram_model, grams, y, seed)
    res["letter-lm"] = auc([-surface.wordlike(w) for w in words], list(labels))
    return res


def forest_auc(words, labels, surface, seed=settings.FOREST_SEED):
    """Mean AUC of a random forest on the surface features, out of repeated
    stratified folds seeded apart from those of the other models. A nonlinear
    model on the same features, which the builder never consults: it sees
    differences of spread and of how features go together that the logistic
    regression cannot."""
    from sklearn.ensemble import RandomForestClassifier
    import numpy as np

    def forest(s):
        return RandomForestClassifier(n_estimators=settings.FOREST_TREES,
                                      min_samples_leaf=settings.FOREST_MIN_LEAF, random_state=s)
    return cv_auc(forest, surface_matrix(words, surface), np.array(labels), seed)


# ---------------------------------------------------------------- guesser

def adjusted_score(counts):
    """counts[0..5] of yes answers; the adjusted score of the test."""
    c0 = counts[0]
    return settings.POINTS_PER_YES * sum(c - c0 if c0 < c else 0 for c in counts[1:])


def guesser(lines, scores, seed=7):
    """Mean adjusted score of a candidate who knows no word and says yes to
    every item that a word-likeness score puts above a threshold. lines: list
    of lists of (level, word); scores: word -> word-likeness. Each threshold
    is a quantile of the file's own scores (the candidate who knows that about
    one item in six is made up); the best threshold counts.
    Returns (best mean score, the share of items said no to)."""
    every = sorted(scores[w] for line in lines for _, w in line)
    best = (0.0, 0.0)
    for q in (0.1, 1 / 6, 0.25, 1 / 3, 0.5):
        cut = every[int(q * len(every))]
        yes = [[(lv, scores[w] >= cut) for lv, w in line] for line in lines]
        rng = random.Random(seed)
        total = 0
        for _ in range(settings.GUESSER_TESTS):
            counts = [0] * 6
            for i in rng.sample(range(len(lines)), settings.TEST_LINES):
                for lv, y in yes[i]:
                    counts[lv] += y
            total += adjusted_score(counts)
        mean = total / settings.GUESSER_TESTS
        if mean > best[0]:
            best = (mean, q)
    return best


# the columns of the surface vector that the guesser's scores read
LIKENESS_COLUMNS = {"letter-lm": 2, "neighbours": 4, "ending": 6}


def likeness_scores(matrix):
    """The guesser's word-likeness scores over rows of surface vectors: the
    letter model, the neighbourhood, the ending's frequency, and their
    standardised sum. name -> array over the rows."""
    out = {name: matrix[:, i] for name, i in LIKENESS_COLUMNS.items()}
    z = [(v - v.mean()) / (v.std() or 1.0) for v in out.values()]
    out["combined"] = sum(z)
    return out


def guesser_scores(words, surface):
    """Word-likeness scores a candidate could use without knowing any word
    (likeness_scores), as name -> {word: score}."""
    words = list(words)
    scores = likeness_scores(surface_matrix(words, surface))
    return {name: dict(zip(words, v.tolist())) for name, v in scores.items()}
