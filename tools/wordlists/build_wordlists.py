#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the eight word files of quorvel_res/ and their provenance tables.

Real items (levels 1-5) are dictionary headwords taken from a lemma frequency
ranking: word-form counts from subtitles are given to their lemmas with the
apertium morphological analysers, and the lemmas are ranked by their summed
counts. Level k holds lemmas of ranks 1000*(k-1)+1 .. 1000*k.

Control items (level 0) are pseudowords made from other headwords of the
language, kept only when no dictionary or analyser of the language or its
neighbours knows them, and chosen to match the real items of their file.

The stages live in their own modules: sources (inputs), lemmas (ranking),
bands (real items), pseudowords, rules, output; every threshold is in
settings. Same inputs and seed give byte-identical output. See README.md.
"""

import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bands  # noqa: E402
import catalogue  # noqa: E402
import features  # noqa: E402
import lemmas  # noqa: E402
import lexicon  # noqa: E402
import likeness  # noqa: E402
import output  # noqa: E402
import pseudowords  # noqa: E402
import reading  # noqa: E402
import settings  # noqa: E402
import sources  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def log(code, text):
    print(f"[{code}] {text}", file=sys.stderr, flush=True)


class Language:
    """Everything the builder knows about one language."""

    def __init__(self, code, args, shared):
        self.code = code
        self.cfg = settings.LANGS[code]
        log(code, "reading counts")
        self.varieties = shared.varieties[code]
        self.variety_totals = [sum(t.values()) for t in self.varieties]
        self.counts = sources.merge_varieties(self.varieties)
        for lig, plain in self.cfg.get("ligatures", {}).items():
            # the analyser knows "soeur", the subtitles have "sœur" and "soeur"
            for form in [f for f in self.counts if lig in f]:
                key = form.replace(lig, plain)
                self.counts[key] = self.counts.get(key, 0) + self.counts.pop(form)
        letters = set(self.cfg["letters"])
        forms = sorted(f for f in self.counts if f and set(f) <= letters)
        log(code, f"analysing {len(forms)} forms")
        self.analyses = lexicon.analyse(forms, self.cfg["analyser"])
        self.totals, self.shares, self.ranks = lemmas.rank_lemmas(self.counts, self.analyses)
        self.forms = lemmas.forms_of(self.shares)
        self.lemmas = {k[0] for k in self.ranks if k[1] == "C"}
        self.known_forms = [f for f in forms
                            if any(lemmas.reading_key(l, t) for l, t in self.analyses[f])]
        self.wordlists = [shared.wordlist(p) for p in self.cfg["wordlists"]]
        self.neighbour_wordlists = [shared.wordlist(p) for p in self.cfg["neighbours"]["wordlists"]]
        self.stop = {w.lower() for w in shared.stopwords.get(code, [])}
        self.offensive = {w.lower() for w in shared.naughty.get(code, [])}
        self.block = shared.blocklist.get(code, set()) | shared.blocklist.get("all", set())
        self.names = set()
        for d in catalogue.HUNSPELL[code]:
            self.names |= lexicon.hunspell_names(d)
        self.foreign = shared.foreign_forms(code)
        self.english = shared.english
        self.model = features.LetterModel(sorted(set().union(*self.wordlists)), self.cfg["letters"])
        self.english_model = shared.english_model
        self.lemma_of = {}
        self.rejections = {}
        self.shapes = []
        self.original_rank = {}   # headword -> its rank, when a hand move gave it another

    def reject(self, why):
        self.rejections[why] = self.rejections.get(why, 0) + 1


class Shared:
    """Inputs read once for all languages, and the record of them."""

    def __init__(self, args):
        self.inputs = sources.Inputs()
        self.lists = {}
        sw = sources.load_json_words(args.stopwords)
        self.inputs.npm("stopwords-iso", args.stopwords_version)
        self.stopwords = {k: sw.get(k, []) for k in settings.LANGS}
        self.naughty = {k: sources.load_json_words(os.path.join(args.naughty, k + ".json"))
                        for k in settings.LANGS}
        self.inputs.npm("naughty-words", args.naughty_version)
        self.blocklist = sources.load_blocklist(args.blocklist)
        self.inputs.file("hand blocklist", args.blocklist)
        self.band_moves = sources.load_band_moves(args.band_moves)
        self.inputs.file("hand band moves", args.band_moves)
        self.varieties = {}
        for code, cfg in settings.LANGS.items():
            self.varieties[code] = sources.variety_counts(code, args.freq_dir)
            for name in cfg["freq"]:
                self.inputs.file("subtitle counts", os.path.join(args.freq_dir, name))
            self.inputs.debian("analyser", lexicon.analyser_path(cfg["analyser"]))
            for a in cfg["neighbours"]["analysers"]:
                self.inputs.debian("analyser", lexicon.analyser_path(a))
            for d in catalogue.HUNSPELL[code] + cfg["neighbours"]["hunspell"]:
                self.inputs.debian("hunspell", lexicon.hunspell_path(d))
        # every word list is read and recorded, so that a build of some
        # languages records what the files of all of them were built from
        for cfg in settings.LANGS.values():
            self.wordlist_union(cfg["wordlists"] + cfg["neighbours"]["wordlists"])
        self.english = self.wordlist_union(settings.LANGS["en"]["wordlists"])
        self.english_model = features.LetterModel(sorted(self.english), settings.LANGS["en"]["letters"])
        # forms of every test language, to keep pseudowords from being words elsewhere
        self.all_forms = set()
        for code in settings.LANGS:
            self.all_forms |= set(sources.merge_varieties(self.varieties[code]))
            self.all_forms |= self.wordlist_union(settings.LANGS[code]["wordlists"])

    def wordlist(self, path):
        if path not in self.lists:
            self.lists[path] = lexicon.read_wordlist(path)
            self.inputs.debian("word list", path)
        return self.lists[path]

    def wordlist_union(self, paths):
        out = set()
        for p in paths:
            out |= self.wordlist(p)
        return out

    def foreign_forms(self, code):
        """Forms of this language's subtitles that are far more at home in
        another test language's subtitles ('are' in Spanish)."""
        here = sources.merge_varieties(self.varieties[code])
        total = sum(here.values())
        out = set()
        for other in settings.LANGS:
            if other == code:
                continue
            there = sources.merge_varieties(self.varieties[other])
            tot = sum(there.values())
            for f, n in here.items():
                m = there.get(f, 0)
                if m and m / tot >= settings.FOREIGN_RATIO * n / total:
                    out.add(f)
        return out


def build_language(code, args, shared):
    lang = Language(code, args, shared)
    names = [n for n, c in catalogue.FILES.items() if c == code]
    read = {n: reading.read_back(n, args.reading, args.out) for n in names}
    kept = {n: read[n].kept_controls for n in names}
    for n in names:
        # what the reading struck is never offered again
        lang.block |= read[n].struck_real
    struck_controls = set().union(*(read[n].struck_controls for n in names))
    bands_of, lang.shapes = bands.headwords(lang, shared.band_moves.get(code, {}))
    per_file = {n: {} for n in names}
    meta = {}
    for lv in range(1, settings.LEVELS + 1):
        log(code, f"level {lv}: {len(bands_of[lv])} clean headwords")
        chosen = bands.spread(bands_of[lv], catalogue.LINES * len(names),
                              settings.BAND * (lv - 1), settings.BAND * lv)
        for r, w in chosen:
            moved = (f"moved by hand from rank {lang.original_rank[w]}"
                     if w in lang.original_rank else "")
            meta[w] = (r, int(round(lang.totals[(lang.lemma_of.get(w, w), "C")])), moved)
        for n, dealt in zip(names, bands.deal(chosen, len(names), shared.english)):
            per_file[n][lv] = [w for _, w in dealt]
    real = {w for n in names for lv in per_file[n] for w in per_file[n][lv]}
    levels = {w: lv for n in names for lv in per_file[n] for w in per_file[n][lv]}
    templates = [w for _, w in lang.shapes if w not in real and len(w) >= settings.MIN_PSEUDO_LENGTH]
    extra = pseudowords.short_templates(lang, real | set(templates))
    log(code, f"making pseudowords from {len(templates)} headwords "
              f"and {len(extra)} short dictionary forms of the word lists")
    templates += extra
    rule = pseudowords.Rules(lang, shared.all_forms)
    rule.real_endings = pseudowords.real_item_endings(real)
    analyse = lambda forms: lexicon.analyse(forms, lang.cfg["analyser"])  # noqa: E731
    letters = settings.LANGS[code]["letters"] + "".join(settings.LANGS[code].get("ligatures", {}))
    # lexicon A: the subtitle forms and word lists, without the real items
    # and their families (a candidate who does not know a word does not know
    # its forms either)
    vocab = {f for f in set(lang.counts) | set().union(*lang.wordlists)
             if f and set(f) <= set(letters)}
    vocab -= real
    vocab -= likeness.family(vocab, real, analyse)
    model_forms = letter_model_forms(lang, vocab)
    model = likeness.LetterModel5(sorted(model_forms), letters)
    pool = pseudowords.candidates(lang, templates, rule, args.seed, args.maker,
                                  score=lambda w: likeness.mean_logprob(model, w))
    for c in sorted(struck_controls):
        pool.pop(c, None)
    # a control item read fine is offered again, first in line, when it still
    # keeps the rules; the refining may swap it out like any other
    for n in names:
        kept[n] = [c for c in kept[n]
                   if c in pool or keeps_rules(c, rule, lang, read[n].templates.get(c))]
        for c in kept[n]:
            pool[c] = read[n].templates.get(c, pool.get(c, pseudowords.UNKNOWN_TEMPLATE))
    log(code, f"{len(pool)} pseudoword candidates survived")
    log(code, f"letters: real items {shape_summary(real)}; candidates {shape_summary(pool)}")
    surface = features.Surface(code, set().union(*lang.wordlists), real,
                               lambda forms: lexicon.analyse(forms, lang.cfg["analyser"]))
    vocab -= set(pool)
    log(code, f"lexicon A: {len(vocab)} forms")
    like = likeness.Likeness(vocab, surface.letters, model_forms - set(pool))
    cheap = {}
    for w in sorted(real | set(pool)):
        cheap[w] = pseudowords.full_vector(surface.cheap_vector(w), like.cheap(w))
    files_real = [(n, sorted(w for lv in per_file[n] for w in per_file[n][lv])) for n in names]
    short = pseudowords.shortlist(files_real, sorted(pool), cheap,
                                  settings.SHORTLIST_PER_ITEM * len(names))
    short = sorted(set(short) | {c for n in names for c in kept[n]})
    log(code, f"{len(short)} candidates shortlisted")
    surface.prepare(sorted(real | set(short)))
    vectors = {w: pseudowords.full_vector(surface.vector(w), like.vector(w))
               for w in sorted(real | set(short))}
    sub = {c: pool[c] for c in short}
    chosen = pseudowords.match_full(files_real, levels, sub, vectors, args.seed, kept)
    chosen = pseudowords.refine({n: {w: lv for lv in per_file[n] for w in per_file[n][lv]} for n in names},
                                chosen, sub, vectors, log=lambda t: log(code, t))
    for n in names:
        per_file[n][0] = chosen[n]
        for w in chosen[n]:
            meta[w] = ("-", 0, "pseudoword from " + pool[w])
    for n in names:
        items = output.write_file(args.out, n, per_file[n], meta, random.Random(f"{args.seed}:{n}"))
        reading.write_sheet(n, items, read[n], args.reading, [read[m] for m in names if m != n])
    for why in sorted(lang.rejections):
        log(code, f"rejected {lang.rejections[why]:7d}  {why}")


def letter_model_forms(lang, vocab):
    """The forms of lexicon A (vocab) that the builder's letter model learns
    from: all of them, or with the language's "letter_model" setting at
    "subtitles", the subtitle forms alone."""
    if lang.cfg.get("letter_model", "all") == "subtitles":
        return {f for f in vocab if f in lang.counts}
    return vocab


def keeps_rules(c, rule, lang, template=None):
    """Whether a control item kept from a reading, made from template, still
    keeps the rules that every new control item keeps; if not, it is logged
    and not offered."""
    why = rule.quick(c, template) or rule.known([c]).get(c)
    if why:
        lang.reject("pseudo: read fine but breaks a rule")
        log(lang.code, f"control item {c!r} was read fine but breaks a rule: {why}")
    return not why


def shape_summary(words):
    """Share of words by length (4-5, 6-7, 8-9, 10 and more letters) and share
    with a letter outside a-z: where the candidates fall short of the real
    items, the matching cannot make up for it."""
    words = list(words)
    bins = [(4, 5), (6, 7), (8, 9), (10, 99)]
    parts = [f"{lo}-{hi if hi < 99 else ''}: {sum(lo <= len(w) <= hi for w in words) / len(words):.0%}"
             for lo, hi in bins]
    acc = sum(pseudowords.accent_key(w) for w in words) / len(words)
    return ", ".join(parts) + f", accented {acc:.0%}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--freq-dir", required=True, help="folder of the *_50k.txt frequency lists")
    ap.add_argument("--naughty", required=True, help="folder of the naughty-words package (en.json ...)")
    ap.add_argument("--stopwords", required=True, help="stopwords-iso.json of the stopwords-iso package")
    ap.add_argument("--out", required=True, help="folder to write the word files into (quorvel_res)")
    ap.add_argument("--seed", default="quorvel-1", help="seed of every random choice")
    ap.add_argument("--maker", default="syllables", choices=sorted(pseudowords.MAKERS),
                    help="how control items are made from headwords: by swapping consonant "
                         "or vowel clusters, or onsets, nuclei and codas of syllables")
    ap.add_argument("--blocklist", default=os.path.join(HERE, "blocklist.txt"))
    ap.add_argument("--band-moves", default=os.path.join(HERE, "band_moves.txt"),
                    help="hand list of real items moved to another band or struck")
    ap.add_argument("--reading", default=os.path.join(HERE, "reading"),
                    help="folder of the native readings: a rebuild keeps what was read fine, "
                         "replaces what was struck, and writes every item's row back")
    ap.add_argument("--langs", default="en,fr,es,pt,sv", help="only these languages")
    args = ap.parse_args()
    args.naughty_version = package_version(os.path.join(args.naughty, "package.json"))
    args.stopwords_version = package_version(os.path.join(os.path.dirname(args.stopwords), "package.json"))
    try:
        shared = Shared(args)
        for code in args.langs.split(","):
            build_language(code, args, shared)
    except lexicon.LexiconError as e:
        raise SystemExit(str(e))
    output.write_inputs(args.out, shared.inputs, args.seed, args.maker)


def package_version(path):
    try:
        return sources.load_json_words(path).get("version", "-")
    except OSError:
        return "-"


if __name__ == "__main__":
    main()
