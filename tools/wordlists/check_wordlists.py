#!/usr/bin/env python3
"""Checks the shipped word files.

    check_wordlists.py DIR [FILE ...]

Checks every catalogue file in DIR (or only the FILEs named): Windows-1252
bytes, CR LF line ends, exactly 100 lines of 90 characters, six well-formed
items a line with one item of each level 0-5, no word twice in a file, no word
shared by the two versions of a language, every real item (levels 1-5)
accepted and every control item (level 0) rejected by each hunspell
dictionary of the file's language. A missing dictionary is a failure.

Exit status 0 when all holds, 1 otherwise; each fault is printed on a line.
"""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402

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


def hunspell_rejects(words, dictionary):
    """Words the dictionary does not accept; None when the dictionary is missing."""
    p = subprocess.run(["hunspell", "-d", dictionary, "-l", "-i", "utf-8"],
                       input="".join(w + "\n" for w in words).encode("utf-8"),
                       capture_output=True)
    if p.returncode != 0:
        return None
    return set(p.stdout.decode("utf-8", errors="replace").split())


def check_dictionaries(name, items, dictionaries):
    faults = []
    real = sorted({w for _, lv, w in items if lv > 0})
    control = sorted({w for _, lv, w in items if lv == 0})
    for d in dictionaries:
        try:
            rejected = hunspell_rejects(real + control, d)
        except FileNotFoundError:
            return [f"{name}: hunspell is not installed"]
        if rejected is None:
            faults.append(f"{name}: hunspell dictionary {d} is missing")
            continue
        for w in real:
            if w in rejected:
                faults.append(f"{name}: real item {w!r} is rejected by {d}")
        for w in control:
            if w not in rejected:
                faults.append(f"{name}: control item {w!r} is a word for {d}")
    return faults


def main(argv=None):
    ap = argparse.ArgumentParser(description="Checks the word files.")
    ap.add_argument("dir")
    ap.add_argument("files", nargs="*", help="only these files of the catalogue")
    ap.add_argument("--dictionaries", action="append", default=[], metavar="LANG=D1,D2",
                    help="use these hunspell dictionaries for a language")
    args = ap.parse_args(argv)

    dictionaries = dict(catalogue.HUNSPELL)
    for entry in args.dictionaries:
        lang, _, ds = entry.partition("=")
        dictionaries[lang] = [d for d in ds.split(",") if d]

    names = args.files or list(catalogue.FILES)
    faults = []
    words = {}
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
        fs, items = check_format(name, data)
        faults += fs
        faults += check_dictionaries(name, items, dictionaries[catalogue.FILES[name]])
        words[name] = {w for _, _, w in items}
    for a, b in catalogue.VERSION_PAIRS:
        if a in words and b in words:
            for w in sorted(words[a] & words[b]):
                faults.append(f"{a}, {b}: both hold {w!r}")

    for f in faults:
        print(f)
    if faults:
        print(f"word files: {len(faults)} faults")
        return 1
    print(f"word files: {len(names)} checked, no fault")
    return 0


if __name__ == "__main__":
    sys.exit(main())
