# SPDX-License-Identifier: GPL-3.0-or-later
"""The builder's inputs: subtitle frequency lists, the npm data packages, the
hand blocklist, and a record of every input with its checksum or version."""

import hashlib
import json
import os
import re

import lexicon
import settings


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


def variety_counts(lang, freq_dir):
    """One {form: count} table per subtitle list of the language."""
    return [read_freq(os.path.join(freq_dir, name)) for name in settings.LANGS[lang]["freq"]]


def merge_varieties(tables):
    """Several varieties: each scaled to the size of the largest, then added."""
    if len(tables) == 1:
        return dict(tables[0])
    totals = [sum(t.values()) for t in tables]
    big = max(totals)
    out = {}
    for t, tot in zip(tables, totals):
        k = big / tot
        for form, n in t.items():
            out[form] = out.get(form, 0.0) + n * k
    return {f: int(round(n)) for f, n in out.items()}


def load_json_words(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def load_blocklist(path):
    """Hand blocklist: '[lang]' section heads, one or more words a line, '#'
    comments. Section '[all]' applies to every language."""
    out = {}
    for lang, line in _sections(path, "all"):
        for w in line.split():
            out.setdefault(lang, set()).add(w.lower())
    return out


def _sections(path, lang):
    """The lines of a hand list, without '#' comments and blank lines, each with
    the language of the '[lang]' section head above it (lang before the first)."""
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            m = re.fullmatch(r"\[(\w+)\]", line)
            if m:
                lang = m.group(1)
                continue
            yield lang, line


def load_band_moves(path):
    """Hand list of real items whose subtitle rank does not follow general use:
    '[lang]' section heads, then 'word level' (the word moves to that band)
    or 'word -' (struck), '#' comments. Returns {lang: {word: level or None}}."""
    out = {}
    for lang, line in _sections(path, None):
        word, level = line.split()
        out.setdefault(lang, {})[word.lower()] = None if level == "-" else int(level)
    return out


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            h.update(block)
    return h.hexdigest()


class Inputs:
    """Every file and tool a build read, for the record beside the word files."""

    def __init__(self):
        self.rows = {}

    def file(self, kind, path, shown=None):
        self.rows[(kind, shown or os.path.basename(path))] = "sha256 " + sha256(path)

    def debian(self, kind, path):
        pkg, version = lexicon.package_of(path)
        self.rows[(kind, os.path.relpath(path, "/usr/share"))] = f"{pkg} {version}"

    def npm(self, name, version):
        self.rows[("npm package", name)] = version

    def lines(self):
        return [f"{k}\t{n}\t{v}" for (k, n), v in sorted(self.rows.items())]
