#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the shipped word files.

    check_wordlists.py DIR [FILE ...] [--freq-dir DIR]

Checks every catalogue file in DIR (or only the FILEs named):

- format: Windows-1252 bytes, CR LF line ends, exactly 100 lines of 90
  characters, six well-formed items a line with one item of each level 0-5,
  no word twice in a file, no word shared by the two versions of a language;
- dictionaries: every real item (levels 1-5) accepted and every control item
  (level 0) rejected by each hunspell dictionary of the file's language;
- neighbours: no control item known to a hunspell dictionary, apertium
  analyser or word list of the language, of its close relatives or of another
  test language; with --freq-dir, no control item in the subtitle lists of the
  five languages, none one edit from a form among the language's 20,000 most
  frequent (2,000 under five letters), none of eight letters or more two
  edits from one of the 5,000;
- discriminability: models that try to tell control items from real items by
  their spelling (cross-validated logistic regression on surface features,
  cross-validated letter-n-gram naive Bayes, and a letter model of the
  language's vocabulary) reach an AUC of at most 0.65, and a candidate who
  knows no word but says yes to what looks word-like scores at most 600 on
  average;
- parallel versions: band by band, median lemma ranks within 10 %, items
  spelled like English words within 3, AUCs within 0.05;
- the held-out judges (heldout.py), whose models learn from a lexicon the
  builder never reads: every AUC (logistic regression, gradient boosting,
  random forest, letter 5-gram model) at most 0.65, the guesser at most 600,
  two versions within 0.05 AUC and 150 guesser points; no control item a form
  of that lexicon, a near miss of one of the language's frequent forms (with
  --freq-dir), within two edits (one under 6 letters) of another control
  item of its language, or
  made from the same headword as a control item of the other version; and
  the native reading (reading.py) of every item, with no control item read as
  a word, a misspelling, a fragment or spotted by form, and no real item
  flagged. --heldout-report-only prints these faults without counting them.

A missing dictionary, analyser or word list is a failure, never a skip.
Figures are printed per file. Exit status 0 when all holds, 1 otherwise; each
fault is printed on a line.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402
import heldout  # noqa: E402
import lexicon  # noqa: E402
import measures  # noqa: E402
import reading  # noqa: E402
import rules  # noqa: E402
import settings  # noqa: E402


ITEM = re.compile(r"([0-5])([^ ]{%d,%d}) +" % (catalogue.MIN_WORD, catalogue.MAX_WORD))


def check_format(name, data):
    """Returns (faults, items) where items is a list of (line number, level, word)."""
    faults = []
    items = []
    if b"\0" in data:
        faults.append(f"{name}: holds a NUL byte")
    try:
        text = data.decode(catalogue.ENCODING)
    except UnicodeDecodeError as e:
        return [f"{name}: not Windows-1252 text ({e.reason} at byte {e.start})"], items
    if not text.endswith("\r\n"):
        faults.append(f"{name}: last line does not end with CR LF")
    body = text[:-2] if text.endswith("\r\n") else text
    lines = body.split("\r\n")
    for i, line in enumerate(lines, 1):
        if "\r" in line or "\n" in line:
            faults.append(f"{name}:{i}: line end other than CR LF")
    if len(lines) != catalogue.LINES:
        faults.append(f"{name}: {len(lines)} lines, {catalogue.LINES} wanted")
    for i, line in enumerate(lines, 1):
        line = line.replace("\r", "").replace("\n", "")
        if len(line) != catalogue.LINE_WIDTH:
            faults.append(f"{name}:{i}: {len(line)} characters, {catalogue.LINE_WIDTH} wanted")
            continue
        levels = []
        for k in range(catalogue.ITEMS_PER_LINE):
            item = line[k * catalogue.ITEM_WIDTH:(k + 1) * catalogue.ITEM_WIDTH]
            m = ITEM.fullmatch(item)
            if not m:
                faults.append(f"{name}:{i}: item {k + 1} {item!r} is not a level digit, "
                              f"a word of {catalogue.MIN_WORD}-{catalogue.MAX_WORD} letters and blanks")
                continue
            level, word = int(m.group(1)), m.group(2)
            if not (word.isalpha() and word.islower()):
                faults.append(f"{name}:{i}: word {word!r} is not lower-case letters")
            levels.append(level)
            items.append((i, level, word))
        if sorted(levels) != list(range(catalogue.ITEMS_PER_LINE)) and len(levels) == catalogue.ITEMS_PER_LINE:
            faults.append(f"{name}:{i}: levels {levels}, one of each of 0-5 wanted")
    seen = {}
    for i, level, word in items:
        if word in seen:
            faults.append(f"{name}:{i}: {word!r} also on line {seen[word]}")
        else:
            seen[word] = i
    return faults, items


def check_dictionaries(name, items, dictionaries):
    faults = []
    real = sorted({w for _, lv, w in items if lv > 0})
    control = sorted({w for _, lv, w in items if lv == 0})
    for d in dictionaries:
        try:
            rejected = lexicon.hunspell_rejects(real + control, d)
        except lexicon.LexiconError as e:
            faults.append(f"{name}: {e}")
            continue
        for w in real:
            if w in rejected:
                faults.append(f"{name}: real item {w!r} is rejected by {d}")
        for w in control:
            if w not in rejected:
                faults.append(f"{name}: control item {w!r} is a word for {d}")
    return faults


def measure(res_dir, names, items, freq_dir, bars=True):
    """Neighbour, frequency, discriminability and parallel-version faults of
    the files that passed the format check: (faults, held-out faults)."""
    faults = []
    figs = {}
    freq = measures.Frequencies(freq_dir) if freq_dir else None
    by_lang = {}
    for name in names:
        by_lang.setdefault(catalogue.FILES[name], []).append(name)
    for lang, files in by_lang.items():
        m = measures.LanguageMeasure(lang, {w for n in files for _, _, w in items[n]})
        for name in files:
            control = sorted({w for _, lv, w in items[name] if lv == 0})
            faults += measures.neighbour_faults(name, lang, control)
            if freq:
                faults += freq.faults(name, lang, control)
            figs[name] = measures.figures(items[name], m.surface)
            measures.print_figures(name, figs[name])
            if bars:
                faults += measures.figure_faults(name, figs[name])
    english = measures.english_words()
    for a, b in catalogue.VERSION_PAIRS:
        if a in items and b in items:
            ranks = {}
            for n in (a, b):
                ranks[n] = measures.read_ranks(os.path.join(res_dir, os.path.splitext(n)[0] + ".tsv"))
            if None in ranks.values():
                faults.append(f"{a}, {b}: a provenance table cannot be read")
                continue
            fs, rows = measures.parallel_faults(a, b, items, ranks, figs if bars else {}, english)
            faults += fs
            for lv, ma, mb, la, lb in rows:
                print(f"{a}, {b}: level {lv}: median lemma rank {ma:.0f} / {mb:.0f}, "
                      f"English look-alikes {la} / {lb}")
    return faults, measure_heldout(res_dir, by_lang, items, freq)[0]


def templates_of(res_dir, name):
    """control item -> the headword it was made from, from the provenance
    table ("pseudoword from ..."); empty when the table says nothing."""
    out = {}
    path = os.path.join(res_dir, os.path.splitext(name)[0] + ".tsv")
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) >= 5 and parts[4].startswith("pseudoword from "):
                    out[parts[0]] = parts[4][len("pseudoword from "):]
    except OSError:
        pass
    return out


def measure_heldout(res_dir, by_lang, items, freq):
    """The held-out judges (heldout.py, lexicon B): figures and bars of each
    file, the rules on control items, and the two versions of a language.
    Returns (faults, {file: figures}); each file's figures carry the number of
    its control items that break a rule ("rule_breakers")."""
    faults = []
    figs = {}
    for lang, files in by_lang.items():
        forms = heldout.lexicon_b(lang)
        words = {w for n in files for _, _, w in items[n]}
        real = {w for n in files for _, lv, w in items[n] if lv > 0}
        analyser = settings.LANGS[lang]["analyser"]
        judge = heldout.judge_of(lang, forms, words, real,
                                 lambda fs: lexicon.analyse(fs, analyser))
        near = rules.NearMisses(rules.frequent_forms(freq.by_lang[lang])) if freq else None
        controls = {}
        for name in files:
            controls[name] = sorted({w for _, lv, w in items[name] if lv == 0})
            broken = (heldout.control_faults(name, controls[name], forms, near)
                      + heldout.version_faults(name, name, controls, {name: {}}))
            faults += broken
            figs[name] = heldout.figures(items[name], judge)
            figs[name]["rule_breakers"] = sum(1 for w in controls[name]
                                              if any(repr(w) in f for f in broken))
            read_faults = reading.faults(name, items[name])
            figs[name]["reading"] = read_faults
            faults += read_faults
            heldout.print_figures(name, figs[name])
            faults += heldout.figure_faults(name, figs[name])
        for a, b in catalogue.VERSION_PAIRS:
            if a in files and b in files:
                templates = {n: templates_of(res_dir, n) for n in (a, b)}
                faults += heldout.version_faults(a, b, controls, templates)
                faults += heldout.parallel_faults(a, b, figs)
    return faults, figs


def main(argv=None):
    ap = argparse.ArgumentParser(description="Checks the word files.")
    ap.add_argument("dir")
    ap.add_argument("files", nargs="*", help="only these files of the catalogue")
    ap.add_argument("--dictionaries", action="append", default=[], metavar="LANG=D1,D2",
                    help="use these hunspell dictionaries for a language")
    ap.add_argument("--freq-dir", help="folder of the subtitle frequency lists (en_50k.txt ...)")
    ap.add_argument("--format-only", action="store_true",
                    help="check format and dictionaries only, not the measures")
    ap.add_argument("--heldout-report-only", action="store_true",
                    help="print the faults of the held-out judges (figures, rules on control "
                         "items) without counting them")
    ap.add_argument("--reading-report-only", action="store_true",
                    help="print the faults of the native reading (items not read yet, items "
                         "read amiss) without counting them")
    ap.add_argument("--figures-only", action="store_true",
                    help="print the discriminability figures (AUCs, guesser, AUCs of two "
                         "versions) without holding them to their bars")
    args = ap.parse_args(argv)

    dictionaries = dict(catalogue.HUNSPELL)
    for entry in args.dictionaries:
        lang, _, ds = entry.partition("=")
        dictionaries[lang] = [d for d in ds.split(",") if d]

    names = args.files or list(catalogue.FILES)
    faults = []
    words = {}
    items = {}
    for name in names:
        if name not in catalogue.FILES:
            faults.append(f"{name}: not a file of the catalogue")
            continue
        path = os.path.join(args.dir, name)
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            faults.append(f"{name}: cannot read ({e.strerror})")
            continue
        fs, its = check_format(name, data)
        faults += fs
        faults += check_dictionaries(name, its, dictionaries[catalogue.FILES[name]])
        words[name] = {w for _, _, w in its}
        if not fs:
            items[name] = its
    for a, b in catalogue.VERSION_PAIRS:
        if a in words and b in words:
            for w in sorted(words[a] & words[b]):
                faults.append(f"{a}, {b}: both hold {w!r}")
    if not args.format_only and not args.freq_dir:
        print("frequency rules NOT checked: no --freq-dir")
    if args.figures_only:
        print("discriminability bars NOT checked (--figures-only): figures printed only")
    if not args.format_only:
        try:
            fs, held = measure(args.dir, [n for n in names if n in items], items, args.freq_dir,
                               bars=not args.figures_only)
            faults += fs
            if args.reading_report_only and not args.heldout_report_only:
                unread = [f for f in held if ": reading: " in f]
                held = [f for f in held if ": reading: " not in f]
                for f in unread:
                    print("reading, reported only: " + f)
                print(f"native reading: {len(unread)} faults reported, not counted "
                      f"(--reading-report-only)")
            if args.heldout_report_only:
                for f in held:
                    print("held-out, reported only: " + f)
                print(f"held-out judges: {len(held)} faults reported, not counted "
                      f"(--heldout-report-only)")
            else:
                faults += held
        except (lexicon.LexiconError, heldout.HeldOutError) as e:
            faults.append(str(e))
        except OSError as e:
            faults.append(f"cannot read {e.filename}: {e.strerror}")

    for f in faults:
        print(f)
    if faults:
        print(f"word files: {len(faults)} faults")
        return 1
    print(f"word files: {len(names)} checked, no fault")
    return 0


if __name__ == "__main__":
    sys.exit(main())
