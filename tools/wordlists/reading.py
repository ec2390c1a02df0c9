# SPDX-License-Identifier: GPL-3.0-or-later
"""The native reading of the word files, kept beside the tools.

A reader fluent in the language reads every item of a file and writes one row
an item to `reading/<file stem>.tsv` (UTF-8, tab-separated, a header line
"item	class	note"):

- a control item (level 0) gets one class:
  a  a word of the language (any form),
  b  a word of a neighbour language,
  c  a misspelling of a word,
  d  a fragment or broken derivation of a word,
  e  spotted by its form (an ending no real item has, a conjugated look, a
     phrase run together),
  f  fine: reads as a possible word that is not one;
- a real item gets "ok", or a flag: "band" (far off its frequency band in
  general use), "form" (an inflected form, not a dictionary form), "unfit"
  (not for a test put to a class).

The note says why. A file ships only when every item has been read, no
control item is of class a-e and no real item is flagged.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
READING_DIR = os.path.join(HERE, "reading")

CONTROL_CLASSES = {
    "a": "a word",
    "b": "a word of a neighbour language",
    "c": "a misspelling",
    "d": "a fragment",
    "e": "spotted by form",
    "f": "fine",
}
REAL_CLASSES = {"ok": "fine", "band": "off its band", "form": "an inflected form",
                "unfit": "unsuitable"}


def path_of(name, folder=READING_DIR):
    return os.path.join(folder, os.path.splitext(name)[0] + ".tsv")


def load(name, folder=READING_DIR):
    """[(item, class, note)] of a file's reading; FileNotFoundError when the
    file has not been read."""
    rows = []
    with open(path_of(name, folder), encoding="utf-8") as f:
        next(f, None)
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts and parts[0]:
                rows.append((parts[0], parts[1] if len(parts) > 1 else "",
                             parts[2] if len(parts) > 2 else ""))
    return rows


def counts(rows, items=None):
    """(control items of class a-e, control items of class f, real items
    flagged, items not read yet: rows whose class is left empty), of the
    rows of the file's items when items [(line, level, word)] are given:
    the rows of items struck earlier are left out."""
    if items is not None:
        words = {w for _, _, w in items}
        rows = [r for r in rows if r[0] in words]
    bad = sum(1 for _, c, _ in rows if c in CONTROL_CLASSES and c != "f")
    fine = sum(1 for _, c, _ in rows if c == "f")
    flagged = sum(1 for _, c, _ in rows if c in REAL_CLASSES and c != "ok")
    unread = sum(1 for _, c, _ in rows if not c)
    return bad, fine, flagged, unread


def faults(name, items, folder=READING_DIR):
    """What keeps a file's reading from clearing it: items not read, read
    twice or with a class of the wrong kind, control items of class a-e and
    flagged real items. items: [(line, level, word)]."""
    try:
        rows = load(name, folder)
    except FileNotFoundError:
        return [f"{name}: not read yet (no {os.path.relpath(path_of(name, folder), HERE)})"]
    out = []
    level = {w: lv for _, lv, w in items}
    seen = set()
    unread = 0
    for word, cls, note in rows:
        if word in seen:
            out.append(f"{name}: reading: {word!r} read twice")
        seen.add(word)
        if word not in level:
            if not cls:  # an item read at an earlier build is remembered
                out.append(f"{name}: reading: {word!r} is no item of the file")
            continue
        if not cls:
            unread += 1      # a row the builder wrote, waiting for its reader
            continue
        allowed = CONTROL_CLASSES if level[word] == 0 else REAL_CLASSES
        if cls not in allowed:
            out.append(f"{name}: reading: {word!r} has class {cls!r}, one of "
                       f"{', '.join(allowed)} wanted")
        elif cls not in ("f", "ok"):
            kind = "control" if level[word] == 0 else "real"
            out.append(f"{name}: reading: {kind} item {word!r} is {allowed[cls]}"
                       + (f" ({note})" if note else ""))
    for word in sorted(set(level) - seen):
        out.append(f"{name}: reading: {word!r} not read")
    if unread:
        out.append(f"{name}: reading: {unread} items not read yet (class left empty)")
    return out


class ReadBack:
    """What a rebuild takes from a file's reading: the control items read
    fine (kept, with the headword each was made from), the control items of
    class a-e and the flagged real items (struck), and every row (carried
    into the new sheet)."""

    def __init__(self, rows=(), templates=None):
        self.rows = {w: (c, n) for w, c, n in rows}
        self.kept_controls = sorted(w for w, c, _ in rows if c == "f")
        self.struck_controls = {w for w, c, _ in rows if c in CONTROL_CLASSES and c != "f"}
        self.struck_real = {w for w, c, _ in rows if c in REAL_CLASSES and c != "ok"}
        self.templates = templates or {}


def read_back(name, folder=READING_DIR, provenance_dir=None):
    """The ReadBack of a file (empty when it has not been read). The
    headwords of kept control items come from the file's provenance table in
    provenance_dir when given."""
    try:
        rows = load(name, folder)
    except FileNotFoundError:
        return ReadBack()
    templates = {}
    if provenance_dir:
        path = os.path.join(provenance_dir, os.path.splitext(name)[0] + ".tsv")
        try:
            with open(path, encoding="utf-8") as f:
                for line in f:
                    parts = line.rstrip("\n").split("\t")
                    if len(parts) >= 5 and parts[4].startswith("pseudoword from "):
                        templates[parts[0]] = parts[4][len("pseudoword from "):]
        except OSError:
            pass
    return ReadBack(rows, templates)


def write_sheet(name, items, read, folder=READING_DIR, others=()):
    """Writes the reading sheet of a rebuilt file: one row an item in file
    order, with the class and note already read for it, or an empty class
    for a reader to fill in. Then the rows of every item read that is no
    longer in the file: what the reading struck, so that no later build
    offers it again, and what it read fine, so that a later build that takes
    the item again need not have it read again.
    items: [(line, level, word)]; read: the file's ReadBack; others: the
    ReadBacks of the other versions of the language, whose fine readings
    carry over to an item dealt to this file since (a reading's flags strike
    their item from every version)."""
    os.makedirs(folder, exist_ok=True)
    in_file = {w for _, _, w in items}
    with open(path_of(name, folder), "w", encoding="utf-8", newline="\n") as f:
        f.write("item\tclass\tnote\n")
        for _, _, w in items:
            cls, note = read.rows.get(w, ("", ""))
            if not cls:
                cls, note = next((o.rows[w] for o in others
                                  if o.rows.get(w, ("",))[0] in ("f", "ok")), ("", ""))
            f.write(f"{w}\t{cls}\t{note}\n")
        for w, (cls, note) in read.rows.items():
            if w not in in_file and cls:
                f.write(f"{w}\t{cls}\t{note}\n")
