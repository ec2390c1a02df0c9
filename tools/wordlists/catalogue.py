# SPDX-License-Identifier: GPL-3.0-or-later
"""The eight word files, their languages and the dictionaries that judge them.

The list names and file names come from engine/catalogue.tsv, the one table
that the program, the install check and these tools all read; what only the
tools need (each file's language, the version pairs, the dictionaries) is
kept here. Shared by the builder and the checker.
"""

import csv
import os

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engine", "catalogue.tsv")

# language of each list, by file name
LANGUAGE_OF = {
    "english5k.txt": "en",
    "french5k.txt": "fr",
    "french5Kv.txt": "fr",
    "spanish5K.txt": "es",
    "spanish5Kv.txt": "es",
    "port5k.txt": "pt",
    "port5kv.txt": "pt",
    "svensk5k.txt": "sv",
}


def read_table(path=TABLE):
    """[(index, list name, file name)] in catalogue order."""
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    return [(int(r["index"]), r["name"], os.path.basename(r["file"])) for r in rows]


ENTRIES = read_table()
# file name in quorvel_res/ -> language code, in catalogue order
FILES = {name: LANGUAGE_OF[name] for _, _, name in ENTRIES}
NAMES = {name: title for _, title, name in ENTRIES}

# the versions of a language, in catalogue order: they must share no word and
# be parallel forms
VERSION_PAIRS = [tuple(n for n in FILES if FILES[n] == lang)
                 for lang in dict.fromkeys(FILES.values())
                 if sum(1 for n in FILES if FILES[n] == lang) == 2]

# hunspell dictionaries: every real item must be accepted by each, every
# control item (level 0) rejected by each
HUNSPELL = {
    "en": ["en_US"],
    "fr": ["fr_FR"],
    "es": ["es_ES"],
    "pt": ["pt_PT", "pt_BR"],
    "sv": ["sv_SE"],
}

ENCODING = "cp1252"
LINES = 100
ITEMS_PER_LINE = 6
ITEM_WIDTH = 15
LINE_WIDTH = ITEMS_PER_LINE * ITEM_WIDTH
MIN_WORD = 3
MAX_WORD = ITEM_WIDTH - 2  # one level digit, at least one blank after
