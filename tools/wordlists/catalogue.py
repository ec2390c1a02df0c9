"""The eight word files, their languages and the dictionaries that judge them.

Shared by the builder and the checker so that both agree on names and rules.
"""

# file name in quorvel_res/ -> language code
FILES = {
    "english5k.txt": "en",
    "french5k.txt": "fr",
    "french5Kv.txt": "fr",
    "spanish5K.txt": "es",
    "spanish5Kv.txt": "es",
    "port5k.txt": "pt",
    "port5kv.txt": "pt",
    "svensk5k.txt": "sv",
}

# the two versions of a language, which must share no word
VERSION_PAIRS = [
    ("french5k.txt", "french5Kv.txt"),
    ("spanish5K.txt", "spanish5Kv.txt"),
    ("port5k.txt", "port5kv.txt"),
]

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
