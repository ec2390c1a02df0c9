# SPDX-License-Identifier: GPL-3.0-or-later
"""Dictionaries and analysers: hunspell, the apertium analysers (lt-proc) and
Debian's word lists. Shared by the builder and the checker.

Every tool failure raises LexiconError: a missing dictionary or analyser is
never taken for an empty answer.
"""

import os
import re
import subprocess

import settings


class LexiconError(Exception):
    pass


def hunspell_path(dictionary):
    return os.path.join(settings.HUNSPELL_DIR, dictionary + ".dic")


def hunspell_rejects(words, dictionary):
    """The subset of words that the hunspell dictionary does not accept."""
    if not os.path.exists(hunspell_path(dictionary)):
        raise LexiconError(f"hunspell dictionary {dictionary} is missing")
    data = "".join(w + "\n" for w in words).encode("utf-8")
    try:
        p = subprocess.run(["hunspell", "-d", dictionary, "-l", "-i", "utf-8"],
                           input=data, capture_output=True)
    except FileNotFoundError:
        raise LexiconError("hunspell is not installed")
    if p.returncode != 0:
        raise LexiconError(f"hunspell -d {dictionary} failed: "
                           f"{p.stderr.decode(errors='replace').strip()}")
    return set(p.stdout.decode("utf-8", errors="replace").split())


def hunspell_accepts(words, dictionary, capitalised=True):
    """The words that the dictionary accepts in lower case or (when
    `capitalised`) with a capital, as a proper name."""
    words = sorted(set(words))
    asked = words + ([w.capitalize() for w in words] if capitalised else [])
    rej = hunspell_rejects(asked, dictionary)
    return {w for w in words if w not in rej or (capitalised and w.capitalize() not in rej)}


def hunspell_names(dictionary):
    """Lower-cased entries of the dictionary that it lists with a capital:
    proper names and words mostly used as names."""
    path = hunspell_path(dictionary)
    if not os.path.exists(path):
        raise LexiconError(f"hunspell dictionary {dictionary} is missing")
    out = set()
    with open(path, encoding="utf-8", errors="replace") as f:
        next(f, None)
        for line in f:
            w = line.split("/", 1)[0].split()[0] if line.strip() else ""
            if w[:1].isupper() and w[1:].islower():
                out.add(w.lower())
    return out


def analyser_path(analyser):
    return os.path.join(settings.APERTIUM, analyser)


def analyse(forms, analyser):
    """Runs lt-proc once over all forms. Returns form -> list of (lemma, tags);
    an empty list for a form the analyser does not know."""
    path = analyser_path(analyser)
    if not os.path.exists(path):
        raise LexiconError(f"apertium analyser {analyser} is missing")
    data = "".join(f + "\0" for f in forms).encode("utf-8")
    try:
        p = subprocess.run(["lt-proc", "-z", path], input=data, capture_output=True)
    except FileNotFoundError:
        raise LexiconError("lt-proc (lttoolbox) is not installed")
    if p.returncode != 0:
        raise LexiconError(f"lt-proc {path} failed: {p.stderr.decode(errors='replace').strip()}")
    chunks = p.stdout.decode("utf-8").split("\0")
    out = {}
    for form, chunk in zip(forms, chunks):
        units = re.findall(r"\^(.*?)\$", chunk)
        readings = []
        if len(units) == 1:
            for r in units[0].split("/")[1:]:
                if r.startswith("*"):
                    continue
                first = r.split("+")[0]
                m = re.match(r"([^<]+)((?:<[^>]+>)*)", first)
                if not m:
                    continue
                tags = re.findall(r"<([^>]+)>", m.group(2))
                if "+" in r:
                    tags = tags + ["joined"]
                readings.append((m.group(1), tags))
        out[form] = readings
    return out


def analyser_knows(forms, analyser):
    """The forms that the analyser reads as one word of its language, in lower
    case or capitalised (so names count too)."""
    forms = sorted(set(forms))
    a = analyse(forms + [f.capitalize() for f in forms], analyser)
    return {f for f in forms if a.get(f) or a.get(f.capitalize())}


def read_wordlist(path):
    if not os.path.exists(path):
        raise LexiconError(f"word list {path} is missing")
    with open(path, encoding="utf-8", errors="replace") as f:
        return {w.strip().lower() for w in f if w.strip()}


def package_of(path):
    """(package, version) of the Debian package that installed path."""
    p = subprocess.run(["dpkg-query", "-S", os.path.realpath(path)], capture_output=True, text=True)
    if p.returncode != 0:
        p = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True)
    if p.returncode != 0:
        return ("-", "-")
    pkg = p.stdout.split(":", 1)[0].split(",")[0].strip()
    v = subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg], capture_output=True, text=True)
    return (pkg, v.stdout.strip() or "-")
