#!/usr/bin/env python3
"""Builds the eight word files of quorvel_res/ and their provenance tables.

Real items (levels 1-5) are dictionary headwords taken from a lemma frequency
ranking: word-form counts from subtitles are given to their lemmas with the
apertium morphological analysers, and the lemmas are ranked by their summed
counts. Level k holds lemmas of ranks 1000*(k-1)+1 .. 1000*k.

Control items (level 0) are pseudowords made from real headwords of the same
length by swapping about a third of their consonant and vowel clusters, then
filtered hard so that none is a word or looks like a misspelling of one.

Python standard library only; hunspell and lt-proc run as batched subprocesses.
Same inputs and seed give byte-identical output. See README.md beside this file.
"""

import argparse
import bisect
import json
import math
import os
import random
import re
import subprocess
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
APERTIUM = "/usr/share/apertium"

LANGS = {
    "en": {
        "freq": ["en_50k.txt"],
        "analyser": "apertium-eng-spa/eng-spa.automorf.bin",
        "wordlists": ["/usr/share/dict/american-english-large", "/usr/share/dict/british-english"],
        "real_in_wordlists": True,
        "letters": "abcdefghijklmnopqrstuvwxyz",
        "vowels": "aeiouy",
        "inner_word_min": 5,
    },
    "fr": {
        "freq": ["fr_50k.txt"],
        "analyser": "apertium-fr-es/fr-es.automorf.bin",
        "wordlists": ["/usr/share/dict/french"],
        "real_in_wordlists": False,
        "letters": "abcdefghijklmnopqrstuvwxyzàâäçéèêëîïôöùûüÿ",
        "ligatures": {"œ": "oe"},
        "vowels": "aeiouyàâäéèêëîïôöùûüÿœæ",
        "inner_word_min": 5,
    },
    "es": {
        "freq": ["es_50k.txt"],
        "analyser": "apertium-fr-es/es-fr.automorf.bin",
        "wordlists": ["/usr/share/dict/spanish"],
        "real_in_wordlists": False,
        "letters": "abcdefghijklmnopqrstuvwxyzáéíñóúü",
        "vowels": "aeiouáéíóúü",
        "inner_word_min": 5,
    },
    "pt": {
        "freq": ["pt_50k.txt", "pt_br_50k.txt"],
        "analyser": "apertium-es-pt/pt-es.automorf.bin",
        "wordlists": ["/usr/share/dict/portuguese", "/usr/share/dict/brazilian"],
        "real_in_wordlists": True,
        "letters": "abcdefghijklmnopqrstuvwxyzáàâãçéêíóôõú",
        "vowels": "aeiouáàâãéêíóôõú",
        "inner_word_min": 5,
    },
    "sv": {
        "freq": ["sv_50k.txt"],
        "analyser": "apertium-swe-nor/swe-nob.automorf.bin",
        "wordlists": ["/usr/share/dict/swedish"],
        "real_in_wordlists": False,
        "letters": "abcdefghijklmnopqrstuvwxyzåäöé",
        "vowels": "aeiouyåäöé",
        "inner_word_min": 4,
    },
}

CONTENT_TAGS = {"n", "vblex", "adj", "adv"}
BAND = 1000
LEVELS = 5
EM_SHARPEN = 2.0       # >1 gives an ambiguous form mostly to its likelier lemma
OWN_SHARE_MIN = 0.5    # a headword must own at least this share of its own form
LOOK_ALIKE_DICE = 0.4  # trigram likeness that makes a long pseudoword a misspelling (+0.05 under 9 letters)
OWN_FORM_RATIO = 0.02  # the headword itself must carry this part of its lemma's count
SKELETON_MIN = 7  # from this length a pseudoword may not keep a word's consonants
MAX_TRIES = 8000  # candidates made per control item at most
GRAM_FORM_COUNT = 10  # forms rarer than this do not attest letter sequences
MIN_FORM_COUNT = 50    # a headword must itself occur as a form at least this often


# ---------------------------------------------------------------- inputs

def read_freq(path):
    counts = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) != 2:
                continue
            form, n = parts[0].lower(), int(parts[1])
            counts[form] = counts.get(form, 0) + n
    return counts


def load_counts(lang, freq_dir):
    files = LANGS[lang]["freq"]
    tables = [read_freq(os.path.join(freq_dir, name)) for name in files]
    if len(tables) == 1:
        return tables[0]
    # several varieties: scale each to the size of the largest, then add up
    totals = [sum(t.values()) for t in tables]
    big = max(totals)
    out = {}
    for t, tot in zip(tables, totals):
        k = big / tot
        for form, n in t.items():
            out[form] = out.get(form, 0.0) + n * k
    return {f: int(round(n)) for f, n in out.items()}


def read_wordlist(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return {w.strip().lower() for w in f if w.strip()}


def load_json_words(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def load_blocklist(path):
    """Hand blocklist: '[lang]' section heads, one word a line, '#' comments.
    Section '[all]' applies to every language."""
    out = {}
    lang = "all"
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            m = re.fullmatch(r"\[(\w+)\]", line)
            if m:
                lang = m.group(1)
                continue
            for w in line.split():
                out.setdefault(lang, set()).add(w.lower())
    return out


# ---------------------------------------------------------------- tools

def hunspell_rejects(words, dictionary):
    """The subset of words that the hunspell dictionary does not accept."""
    data = "".join(w + "\n" for w in words).encode("utf-8")
    p = subprocess.run(["hunspell", "-d", dictionary, "-l", "-i", "utf-8"],
                       input=data, capture_output=True)
    if p.returncode != 0:
        raise SystemExit(f"hunspell -d {dictionary} failed: {p.stderr.decode(errors='replace').strip()}")
    return set(p.stdout.decode("utf-8", errors="replace").split())


def analyse(forms, analyser):
    """Runs lt-proc once over all forms. Returns form -> list of (lemma, tags)."""
    path = os.path.join(APERTIUM, analyser)
    data = "".join(f + "\0" for f in forms).encode("utf-8")
    p = subprocess.run(["lt-proc", "-z", path], input=data, capture_output=True)
    if p.returncode != 0:
        raise SystemExit(f"lt-proc {path} failed: {p.stderr.decode(errors='replace').strip()}")
    chunks = p.stdout.decode("utf-8").split("\0")
    out = {}
    for form, chunk in zip(forms, chunks):
        units = re.findall(r"\^(.*?)\$", chunk)
        readings = []
        if len(units) == 1:
            parts = units[0].split("/")
            for r in parts[1:]:
                if r.startswith("*"):
                    continue
                first = r.split("+")[0]
                m = re.match(r"([^<]+)((?:<[^>]+>)*)", first)
                if not m:
                    continue
                lemma = m.group(1)
                tags = re.findall(r"<([^>]+)>", m.group(2))
                if "+" in r:
                    tags = tags + ["joined"]
                readings.append((lemma, tags))
        out[form] = readings
    return out


def reading_key(lemma, tags):
    """(lemma, class) with class 'C' for content words, 'F' for the rest;
    None for readings that are no lemma of the language's own vocabulary."""
    if not tags or "np" in tags or any(t.startswith("compound") for t in tags):
        return None
    if any(c in lemma for c in " #_-'"):
        return None
    cls = "C" if tags[0] in CONTENT_TAGS and "joined" not in tags else "F"
    if any(t in ("abbr", "acr") for t in tags):
        cls = "F"
    return (lemma.lower(), cls)


# ---------------------------------------------------------------- ranking

def rank_lemmas(counts, analyses):
    """Gives each form's count to its lemmas. A form with several lemmas is
    shared in proportion to each lemma's own evidence, sharpened towards the
    likelier one: the evidence of a lemma is the count of its unambiguous
    forms plus a share of its citation form. So "peine" goes mostly to the
    noun peine rather than to the verb peiner, and "saw" mostly to see.
    Returns (totals, shares, ranks) where shares[form][key] is a fraction."""
    keys_of = {}
    for form, readings in analyses.items():
        ks = []
        for lemma, tags in readings:
            k = reading_key(lemma, tags)
            if k and k not in ks:
                ks.append(k)
        if ks:
            keys_of[form] = ks
    evidence = {}
    for form, ks in keys_of.items():
        for k in ks:
            if len(ks) == 1:
                evidence[k] = evidence.get(k, 0.0) + counts[form]
            elif k[0] == form:
                evidence[k] = evidence.get(k, 0.0) + counts[form] / len(ks)
    shares = {}
    totals = {}
    for form, ks in keys_of.items():
        ws = [(evidence.get(k, 0.0) + 1.0) ** EM_SHARPEN for k in ks]
        tot = sum(ws)
        shares[form] = {k: w / tot for k, w in zip(ks, ws)}
        for k, sh in shares[form].items():
            totals[k] = totals.get(k, 0.0) + counts[form] * sh
    order = sorted(totals, key=lambda k: (-totals[k], k))
    ranks = {k: i + 1 for i, k in enumerate(order)}
    return totals, shares, ranks


# ---------------------------------------------------------------- helpers

def strip_accents(w):
    return "".join(c for c in unicodedata.normalize("NFD", w) if not unicodedata.combining(c))


def encodable(w):
    try:
        w.encode(catalogue.ENCODING)
        return True
    except UnicodeEncodeError:
        return False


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


def trigrams(word):
    w = "^" + strip_accents(word) + "$"
    return {w[i:i + 3] for i in range(len(w) - 2)}


class LookAlikes:
    """Answers whether a word shares most of its letter trigrams with a word
    of about its length (Dice coefficient): the mark of a misspelling that is
    more than one letter off, such as 'foundatead' for 'foundation'."""

    def __init__(self, words, threshold):
        self.threshold = threshold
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
    return "".join(ch for ch in strip_accents(word) if ch not in vowels and strip_accents(ch) not in vowels)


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


def ngrams(word):
    w = "^" + word + "$"
    for n in (3, 4):
        for i in range(len(w) - n + 1):
            yield w[i:i + n]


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


# ---------------------------------------------------------------- language

class Language:
    def __init__(self, code, args, blocklist, all_forms):
        self.code = code
        self.cfg = LANGS[code]
        self.seed = args.seed
        print(f"[{code}] reading counts", file=sys.stderr)
        self.counts = load_counts(code, args.freq_dir)
        for lig, plain in self.cfg.get("ligatures", {}).items():
            # the analyser knows "soeur", the subtitles have "sœur" and "soeur"
            for form in [f for f in self.counts if lig in f]:
                key = form.replace(lig, plain)
                self.counts[key] = self.counts.get(key, 0) + self.counts.pop(form)
        self.lemma_of = {}
        letters = set(self.cfg["letters"])
        forms = sorted(f for f in self.counts if f and set(f) <= letters)
        print(f"[{code}] analysing {len(forms)} forms", file=sys.stderr)
        self.analyses = analyse(forms, self.cfg["analyser"])
        self.totals, self.shares, self.ranks = rank_lemmas(self.counts, self.analyses)
        self.wordlists = [read_wordlist(p) for p in self.cfg["wordlists"]]
        self.stop = {w.lower() for w in args.stopwords.get(code, [])}
        self.offensive = {w.lower() for w in args.naughty.get(code, [])}
        self.block = blocklist.get(code, set()) | blocklist.get("all", set())
        self.all_forms = all_forms
        self.known_forms = [f for f in forms if any(reading_key(l, t) for l, t in self.analyses[f])]
        self.rejections = {}
        self.template = {}

    def reject(self, why):
        self.rejections[why] = self.rejections.get(why, 0) + 1

    # ---- real items

    def headwords(self):
        """Clean headwords with rank <= 5000, as {level: [(rank, word)]}; the
        wider pool of clean headwords (rank <= 15000); and the shapes that
        pseudowords are made from: the same without the hand blocklist and
        the dictionary test, so that a hand strike changes no pseudoword."""
        letters = set(self.cfg["letters"])
        vowels = set(self.cfg["vowels"])
        cands = []
        shapes = []
        for key, rank in self.ranks.items():
            lemma, cls = key
            if cls != "C":
                continue
            if rank > 15000:
                continue
            why = None
            if not (catalogue.MIN_WORD <= len(lemma) <= catalogue.MAX_WORD):
                why = "length"
            elif not set(lemma) <= letters or not (set(lemma) & vowels) or not encodable(lemma):
                why = "letters"
            elif self.counts.get(lemma, 0) < MIN_FORM_COUNT:
                why = "headword form rare"
            elif self.shares.get(lemma, {}).get(key, 0.0) < OWN_SHARE_MIN:
                why = "form belongs to another lemma"
            elif self.counts[lemma] < OWN_FORM_RATIO * self.totals[key]:
                why = "headword form rare beside its other forms"
            elif lemma in self.stop:
                why = "function word list"
            elif lemma in self.offensive:
                why = "offensive or hand-struck"
            elif self.cfg["real_in_wordlists"] and not all(lemma in wl for wl in self.wordlists):
                why = "missing from a large word list"
            if not why:
                shapes.append((rank, lemma))
                if lemma in self.block:
                    why = "offensive or hand-struck"
            if why:
                if rank <= BAND * LEVELS:
                    self.reject("real: " + why)
                continue
            cands.append((rank, lemma))
        cands.sort()
        # a lemma the analyser spells "soeur" is shown as the dictionary spells it
        spelt = {}
        for _, w in cands:
            v = w
            for lig, plain in self.cfg.get("ligatures", {}).items():
                v = v.replace(plain, lig)
            if v != w:
                spelt[w] = v
        words = [w for _, w in cands] + sorted(spelt.values())
        bad = set()
        for d in catalogue.HUNSPELL[self.code]:
            bad |= hunspell_rejects(words, d)
        pool = []
        for rank, w in cands:
            if w in bad and w in spelt and spelt[w] not in bad:
                self.lemma_of[spelt[w]] = w
                w = spelt[w]
            if w in bad:
                if rank <= BAND * LEVELS:
                    self.reject("real: hunspell rejects")
                continue
            pool.append((rank, w))
        bands = {lv: [(r, w) for r, w in pool if BAND * (lv - 1) < r <= BAND * lv]
                 for lv in range(1, LEVELS + 1)}
        return bands, pool, sorted(shapes)

    # ---- pseudowords

    def pseudowords(self, shapes, targets, avoid):
        """One pseudoword per target, in target order. A target is (length,
        key); each target draws from its own random stream, seeded by its key,
        so striking one pseudoword by hand changes no other item."""
        vowels = set(self.cfg["vowels"])
        templates = {}
        table = {}
        for _, w in shapes:
            templates.setdefault(len(w), []).append(w)
            cl = clusters(w, vowels)
            for i, (kind, s) in enumerate(cl):
                key = (kind, position(i, len(cl)), len(s))
                table.setdefault(key, {})
                table[key][s] = table[key].get(s, 0) + 1
        draw = {k: Weighted(v) for k, v in table.items()}
        # letter sequences attested in at least two real words of some frequency
        seen_in = {}
        for f in sorted(set(w for _, w in shapes) |
                        {f for f in self.known_forms if self.counts[f] >= GRAM_FORM_COUNT}):
            for g in set(ngrams(f)):
                seen_in[g] = seen_in.get(g, 0) + 1
        grams = {g for g, n in seen_in.items() if n >= 2}
        inner_words = {k[0] for k, r in self.ranks.items()
                       if r <= BAND * LEVELS and len(k[0]) >= self.cfg["inner_word_min"]}
        top = sorted(self.counts, key=lambda f: (-self.counts[f], f))
        lemmas_by_rank = [k[0] for k in sorted(self.ranks, key=self.ranks.get)]
        near_short = Neighbours(top[:1500] + lemmas_by_rank[:1500])
        near_mid = Neighbours(top[:10000] + lemmas_by_rank[:5000])
        near_long = Neighbours(list(self.counts) + sorted(set().union(*self.wordlists)))
        look_alikes = LookAlikes([f for f in top[:30000] if len(f) >= 5] +
                                 [w for _, w in shapes if len(w) >= 5], LOOK_ALIKE_DICE)
        skeletons = {skeleton(f, vowels) for f in top[:30000] + [w for _, w in shapes]
                     if len(f) >= SKELETON_MIN - 1}
        own_words = set(self.counts) | set().union(*self.wordlists) | {k[0] for k in self.ranks}
        offensive = sorted(w for w in (self.offensive | self.block) if len(w) >= 4 and " " not in w)

        per_target = 40
        cands = []
        for t, key in targets:
            rng = random.Random(f"{self.seed}:{key}")
            seen = set()
            got = []
            tries = 0
            while len(got) < per_target and tries < MAX_TRIES:
                tries += 1
                base = rng.choice(templates[t])
                cl = clusters(base, vowels)
                n = len(cl)
                k = max(1 if n < 5 else 2, round(n / 3))
                idx = rng.sample(range(n), k)
                parts = [s for _, s in cl]
                for i in idx:
                    kind, s = cl[i]
                    slot = (kind, position(i, n), len(s))
                    if len(draw[slot].items) < 2:
                        continue
                    for _ in range(8):
                        r = draw[slot].draw(rng)
                        if r != s:
                            parts[i] = r
                            break
                c = "".join(parts)
                if c == base or c in seen:
                    continue
                seen.add(c)
                why = self.quick_reject(c, grams, own_words, near_short, near_mid, near_long,
                                        offensive, avoid)
                if not why and len(c) >= 6 and look_alikes.near(c):
                    why = "looks like a misspelling"
                if not why and len(c) >= SKELETON_MIN and skeleton(c, vowels) in skeletons:
                    why = "consonants of a common word"
                if not why and contains_word(c, inner_words, self.cfg["inner_word_min"]):
                    why = "holds a common word"
                if why:
                    self.reject("pseudo: " + why)
                    continue
                got.append(c)
                self.template[c] = base
            cands.append(got)
        flat = sorted({c for got in cands for c in got})
        unknown = set(flat)
        for d in catalogue.HUNSPELL[self.code]:
            rej = hunspell_rejects(flat + [c.capitalize() for c in flat], d)
            unknown &= {c for c in flat if c in rej and c.capitalize() in rej}
        by_length = {}
        for got in cands:
            for c in got:
                if c in unknown:
                    by_length.setdefault(len(c), []).append(c)
                else:
                    self.reject("pseudo: hunspell accepts")
        out = []
        used = set()
        for (t, _), got in zip(targets, cands):
            pick = None
            for c in got:
                if c in unknown and c not in used:
                    pick = c
                    break
            for length in (t, t + 1, t - 1):
                if pick:
                    break
                for c in by_length.get(length, []):
                    if c not in used:
                        pick = c
                        break
                if pick:
                    break
            if pick is None:
                raise SystemExit(f"[{self.code}] no pseudoword of length {t} survived")
            used.add(pick)
            out.append(pick)
        return out

    def quick_reject(self, c, grams, own_words, near_short, near_mid, near_long, offensive, avoid):
        if not encodable(c):
            return "letters"
        if not all(g in grams for g in ngrams(c)):
            return "unattested letter sequence"
        if c in own_words or strip_accents(c) in own_words:
            return "a word of the language"
        if c in self.all_forms or strip_accents(c) in self.all_forms:
            return "a word of another test language"
        if c in avoid or c in self.block:
            return "hand-struck"
        if any(o in c for o in offensive):
            return "contains an offensive word"
        near = near_short if len(c) <= 4 else (near_mid if len(c) <= 6 else near_long)
        if near.near(c):
            return "one letter from a common word"
        return None


# ---------------------------------------------------------------- output

def spread(items, n, lo, hi):
    """n of the (rank, word) items, spread evenly over the ranks lo+1..hi: the
    k-th takes the unused item nearest to the centre of the k-th of n equal
    slots. Striking one word by hand thus changes the choice of one slot."""
    if len(items) < n:
        raise SystemExit(f"band holds only {len(items)} clean headwords, {n} needed")
    free = list(items)
    out = []
    for k in range(n):
        centre = lo + (k + 0.5) * (hi - lo) / n
        best = min(range(len(free)), key=lambda i: (abs(free[i][0] - centre), free[i][0]))
        out.append(free.pop(best))
    return sorted(out)


def write_file(out_dir, name, items, meta, rng):
    """items: {level: [word]*100}. Writes the word file and its provenance table."""
    lines = []
    rows = []
    order = {lv: list(ws) for lv, ws in items.items()}
    for lv in order:
        rng.shuffle(order[lv])
    for i in range(catalogue.LINES):
        levels = list(range(LEVELS + 1))
        rng.shuffle(levels)
        line = ""
        for lv in levels:
            w = order[lv][i]
            line += (str(lv) + w).ljust(catalogue.ITEM_WIDTH)
            rank, count, note = meta[w]
            rows.append(f"{w}\t{lv}\t{rank}\t{count}\t{note}")
        assert len(line) == catalogue.LINE_WIDTH
        lines.append(line)
    with open(os.path.join(out_dir, name), "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode(catalogue.ENCODING))
    tsv = os.path.join(out_dir, os.path.splitext(name)[0] + ".tsv")
    with open(tsv, "w", encoding="utf-8", newline="\n") as f:
        f.write("item\tlevel\tlemma_rank\tcount\tnote\n")
        f.write("".join(r + "\n" for r in rows))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--freq-dir", required=True, help="folder of the *_50k.txt frequency lists")
    ap.add_argument("--naughty", required=True, help="folder of the naughty-words package (en.json ...)")
    ap.add_argument("--stopwords", required=True, help="stopwords-iso.json of the stopwords-iso package")
    ap.add_argument("--out", required=True, help="folder to write the word files into (quorvel_res)")
    ap.add_argument("--seed", default="quorvel-1", help="seed of every random choice")
    ap.add_argument("--blocklist", default=os.path.join(HERE, "blocklist.txt"))
    ap.add_argument("--langs", default="en,fr,es,pt,sv", help="only these languages")
    args = ap.parse_args()

    sw = load_json_words(args.stopwords)
    args.stopwords = {k: sw.get(k, []) for k in LANGS}
    naughty_dir = args.naughty
    args.naughty = {k: load_json_words(os.path.join(naughty_dir, k + ".json")) for k in LANGS}
    # offensive words of every language are avoided as pseudoword parts everywhere
    blocklist = load_blocklist(args.blocklist)

    # forms of every language, to keep pseudowords from being words elsewhere
    forms_by_lang = {}
    for code in LANGS:
        s = set(load_counts(code, args.freq_dir))
        for p in LANGS[code]["wordlists"]:
            s |= read_wordlist(p)
        forms_by_lang[code] = s

    for code in args.langs.split(","):
        others = set()
        for o, s in forms_by_lang.items():
            if o != code:
                others |= s
        others |= {strip_accents(w) for w in others}
        lang = Language(code, args, blocklist, others)
        bands, pool, shapes = lang.headwords()
        names = [n for n, c in catalogue.FILES.items() if c == code]
        nfiles = len(names)
        per_file = {n: {} for n in names}
        meta = {}
        for lv in range(1, LEVELS + 1):
            print(f"[{code}] level {lv}: {len(bands[lv])} clean headwords", file=sys.stderr)
            chosen = spread(bands[lv], catalogue.LINES * nfiles, BAND * (lv - 1), BAND * lv)
            for r, w in chosen:
                meta[w] = (r, int(round(lang.totals[(lang.lemma_of.get(w, w), "C")])), "")
            # pairs in rank order go ABBA so both versions get the same ranks
            for i, (r, w) in enumerate(chosen):
                if nfiles == 1:
                    j = 0
                else:
                    j = (i % 2) ^ ((i // 2) % 2)
                per_file[names[j]].setdefault(lv, []).append(w)
        real = {w for n in names for lv in per_file[n] for w in per_file[n][lv]}
        targets = {}
        for n in names:
            # by length alone, so that a struck real word hardly moves them
            lengths = sorted(len(w) for lv in per_file[n] for w in per_file[n][lv])
            # three-letter pseudowords are nearly all words or a letter from one
            targets[n] = []
            for i in range(catalogue.LINES):
                pick = random.Random(f"{args.seed}:{n}:length:{i}").randrange(len(lengths))
                targets[n].append((max(4, lengths[pick]), f"{n}:{i}"))
        all_targets = [t for n in names for t in targets[n]]
        pseudo = lang.pseudowords(shapes, all_targets, real)
        for i, n in enumerate(names):
            ps = pseudo[i * catalogue.LINES:(i + 1) * catalogue.LINES]
            per_file[n][0] = ps
            for w in ps:
                meta[w] = ("-", 0, "pseudoword from " + lang.template[w])
        for n in names:
            write_file(args.out, n, per_file[n], meta, random.Random(f"{args.seed}:{n}"))
        for why in sorted(lang.rejections):
            print(f"[{code}] rejected {lang.rejections[why]:7d}  {why}", file=sys.stderr)


if __name__ == "__main__":
    main()
