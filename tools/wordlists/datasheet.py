#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the datasheet section of quorvel_res/README.md from the word files.

    datasheet.py RES_DIR

Per file and band: median lemma rank, item lengths, share of items spelled
like an English word; per file: the AUCs of the models that try to tell
control items from real items (a random forest's among them, shown but not
held to a bar), and the mean adjusted score of a candidate who knows no word.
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


def main(argv):
    res = argv[1]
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
        "without them.", ""])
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
