#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the datasheet section of quorvel_res/README.md from the word files.

    datasheet.py RES_DIR [--freq-dir DIR]

Per file and band: median lemma rank, item lengths, share of items spelled
like an English word; per file: the AUCs of the models that try to tell
control items from real items (a random forest's among them, shown but not
held to a bar), and the mean adjusted score of a candidate who knows no word;
beside them the held-out judges' figures (heldout.py: models trained on a
lexicon the builder never reads), the number of control items that break the
rules on near misses (with --freq-dir) and the counts of the native reading.
Replaces the section headed "## Datasheet" in RES_DIR/README.md.
"""

import os
import re
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402
import check_wordlists  # noqa: E402
import measures  # noqa: E402
import output  # noqa: E402
import settings  # noqa: E402


def band_rows(name, items, ranks, english):
    rows = []
    for lv in range(settings.LEVELS + 1):
        ws = [w for _, l, w in items if l == lv]
        lengths = [len(w) for w in ws]
        rank = statistics.median(ranks[w] for w in ws) if lv else None
        share = sum(w in english for w in ws) / len(ws)
        rows.append(f"| {name} | {lv if lv else '0 (control)'} | "
                    f"{'-' if rank is None else f'{rank:.0f}'} | "
                    f"{statistics.mean(lengths):.1f} ({min(lengths)}-{max(lengths)}) | {share:.0%} |")
    return rows


def reading_counts(name, items):
    """Counts of the saved native reading of a file's items (reading.py), or
    None when the file has not been read."""
    import reading
    try:
        rows = reading.load(name)
    except FileNotFoundError:
        return None
    return reading.counts(rows, items)


def reading_cell(r):
    if r is None:
        return "not read yet"
    cell = f"{r[0]} / {r[1]}, {r[2]}"
    return cell + (f"; {r[3]} of 600 items not read yet" if r[3] else "")


def moves_rows(path):
    """The hand list of band moves as table rows (language, word, band)."""
    import sources
    rows = ["| language | item | moved to band |", "| --- | --- | --- |"]
    for lang, moves in sources.load_band_moves(path).items():
        for word, level in moves.items():
            rows.append(f"| {lang} | {word} | {'struck' if level is None else level} |")
    return rows


def main(argv):
    import argparse
    ap = argparse.ArgumentParser()
    ap.add_argument("res")
    ap.add_argument("--freq-dir")
    args = ap.parse_args(argv[1:])
    res = args.res
    english = measures.english_words()
    items = {}
    for name in catalogue.FILES:
        with open(os.path.join(res, name), "rb") as f:
            faults, items[name] = check_wordlists.check_format(name, f.read())
        if faults:
            raise SystemExit("\n".join(faults))
    bands = ["| file | level | median lemma rank | letters, mean (range) | spelled like English |",
             "| --- | --- | --- | --- | --- |"]
    files = ["| file | AUC logistic | AUC n-gram NB | AUC letter model | guesser (best score) "
             "| AUC forest (not held to a bar) |",
             "| --- | --- | --- | --- | --- | --- |"]
    freq = measures.Frequencies(args.freq_dir) if args.freq_dir else None
    by_lang = {}
    for name in catalogue.FILES:
        by_lang.setdefault(catalogue.FILES[name], []).append(name)
    held_faults, held = check_wordlists.measure_heldout(res, by_lang, items, freq)
    heldout_rows = ["| file | builder: AUC logistic / NB / letter model | builder: guesser "
                    "| held-out: AUC linear | AUC boosting | AUC forest | AUC letter LM "
                    "| held-out guesser (best score) | controls breaking the rules "
                    "| reading: controls a-e / f, real items flagged |",
                    "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"]
    over = []
    for lang in dict.fromkeys(catalogue.FILES.values()):
        names = [n for n in catalogue.FILES if catalogue.FILES[n] == lang]
        m = measures.LanguageMeasure(lang, {w for n in names for _, _, w in items[n]})
        for name in names:
            ranks = {w: r for w, (_, r) in output.read_provenance(
                os.path.join(res, os.path.splitext(name)[0] + ".tsv")).items()}
            bands += band_rows(name, items[name], ranks, english)
            fig = measures.figures(items[name], m.surface)
            a = fig["auc"]
            best = max(fig["guesser"], key=fig["guesser"].get)
            if max(a.values()) > settings.AUC_MAX or fig["guesser"][best] > settings.GUESSER_MAX:
                over.append(name)
            files.append(f"| {name} | {a['logistic']:.3f} | {a['ngram-nb']:.3f} | {a['letter-lm']:.3f} | "
                         f"{fig['guesser'][best]:.0f} ({best}) | {fig['forest']:.3f} |")
            h = held[name]
            hbest = max(h["guesser"], key=h["guesser"].get)
            r = reading_counts(name, items[name])
            heldout_rows.append(
                f"| {name} | {a['logistic']:.3f} / {a['ngram-nb']:.3f} / {a['letter-lm']:.3f} | "
                f"{fig['guesser'][best]:.0f} | {h['auc']['linear']:.3f} | {h['auc']['boosting']:.3f} | "
                f"{h['auc']['forest']:.3f} | {h['auc']['letter-lm']:.3f} | "
                f"{h['guesser'][hbest]:.0f} ({hbest}) | "
                f"{h['rule_breakers'] if freq else 'not checked'} | "
                f"{reading_cell(r)} |")
    section = "\n".join([
        "## Datasheet", "",
        "Real items by band (level 0 are the control items; a lemma rank counts",
        "content and function lemmas alike; \"spelled like English\" means the item",
        "is also a word of the large English word lists):", "",
        *bands, "",
        "How well a test-wise candidate can spot the control items by their spelling",
        "alone: the area under the ROC curve (0.5 is chance) of a logistic regression",
        "on surface features (length, accents, letter-model scores, neighbourhood",
        "size, ending and beginning frequency) and of a naive Bayes on letter",
        "1-3-grams, both cross-validated on the file's own items, and of a letter",
        "4-gram model of the language's vocabulary; and the mean adjusted score (of",
        "5,000) of a simulated candidate who knows no word and says yes to the items",
        "that a word-likeness score ranks highest, with the best of several scores",
        "and thresholds. Saying yes at random scores about 250.", "",
        *files, "",
        "### Bands by hand", "",
        "The bands follow the subtitle counts, which come from film and television:",
        "military ranks and police words rank early, school and written words late.",
        "No package of Debian or npm gives a second kind of corpus to blend with them,",
        "so these real items are moved to another band or struck by hand",
        "(`tools/wordlists/band_moves.txt`; a moved item keeps its place within the",
        "band, and its provenance note gives its own rank):", "",
        *moves_rows(os.path.join(os.path.dirname(os.path.abspath(__file__)), "band_moves.txt")),
        "",
        (f"Bars: every AUC at most {settings.AUC_MAX} and the guesser at most "
         f"{settings.GUESSER_MAX}. " + (f"Not yet met by: {', '.join(over)}." if over else
                                        "All files meet them.")), "",
        "The last column is the AUC of a random forest on the same surface features",
        "(200 trees, cross-validated on folds seeded apart from the other models'),",
        "a model the builder never consults. It is not held to the bar: it sees how",
        "the features go together, and control items, which must be no word and no",
        "near miss of one, cannot fill every corner of the real items' spread (short",
        "items with many neighbours are scarce). A candidate taking the test has no",
        "labels to train such a model with; the guesser above is what one can do",
        "without them.", "",
        "### Held-out figures",  "",
        "The builder chooses control items with its own models (above), so their",
        "figures flatter the files. The held-out judges (`tools/wordlists/heldout.py`)",
        "are trained on a lexicon the builder never reads: aspell's dictionaries of",
        "the language expanded to every form (pt_BR: its headwords), without the",
        "files' items and the inflected forms of their real items. Their features:",
        "length, accents, a letter 5-gram model (interpolated Kneser-Ney), the mean",
        "edit distance to the 20 nearest forms (OLD20), forms one edit away, and how",
        "common the item's letter pairs, ending and beginning are. Models: a logistic",
        "regression (linear), gradient-boosted trees and a random forest (nonlinear),",
        "cross-validated on the file's items, and the letter model alone; the guesser",
        "says yes by the letter model, OLD20, letter pairs, ending or their sum.",
        "A control item breaks the rules when it is a form of that lexicon, one edit",
        "(accents ignored, a swap of two letters one edit) from one of the language's",
        "30,000 most frequent forms with 5 letters or more, two edits from one of 6",
        "letters or more with 8 letters or more, or within two edits (one under 6",
        "letters) of another control item of its language. The reading is the",
        "native reading of every item kept in `tools/wordlists/reading/`.", "",
        *heldout_rows, "",
        ("Held-out bars: every held-out AUC at most 0.65, the held-out guesser at "
         "most 600, no control item breaking a rule, every item read and none read "
         "amiss, two versions within 0.05 AUC and 150 guesser points. " + (f"{len(held_faults)} faults: the shipped files "
                                        "do not meet them yet." if held_faults else
                                        "All files meet them.")), ""])
    readme = os.path.join(res, "README.md")
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    if "## Datasheet" in text:
        text = re.sub(r"## Datasheet\n.*?(?=\n## |\Z)", lambda _: section.rstrip("\n") + "\n", text,
                      flags=re.S)
    else:
        text = text.rstrip("\n") + "\n\n" + section
    with open(readme, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv)
