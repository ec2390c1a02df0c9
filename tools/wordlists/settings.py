# SPDX-License-Identifier: GPL-3.0-or-later
"""Every language setting and every threshold of the builder and the checker.

The builder's rules and the checker's bars live here and nowhere else, so a
change of a rule is one edit in this file; only the held-out judges keep their
settings in heldout.py, which the builder never loads.
"""

APERTIUM = "/usr/share/apertium"
HUNSPELL_DIR = "/usr/share/hunspell"

# ---------------------------------------------------------------- languages
#
# freq        subtitle frequency lists (FrequencyWords) of the language
# analyser    apertium analyser of the language (lemmas and parts of speech)
# wordlists   Debian's large word lists of the language
# real_in_wordlists  a real item must be in every one of those lists
# letters, vowels    the language's lower-case letters and vowels
# inner_word_min     shortest common word that a pseudoword may not hold
# attested_endings   a pseudoword's ending must be one of real words ("-ción",
#                    "-stión", never "-tión" after another letter)
# suffix_endings     {suffix: n}: a pseudoword ending in suffix must have last
#                    n letters that end real words ("-mente", "-ente" after
#                    anything but a real stem read as broken adverbs; Spanish
#                    "-tión" only after "s")
# shared_endings     n: a pseudoword may not be the ending of n words of the
#                    word lists or more (SHARED_ENDING_BEFORE)
# letter_model       "subtitles": the builder's letter model learns from the
#                    subtitle forms alone, not from them and the word lists
# neighbours  what a pseudoword must be no word of besides the language itself:
#             hunspell dictionaries, apertium analysers and word lists of the
#             closely related languages
LANGS = {
    "en": {
        "freq": ["en_50k.txt"],
        "analyser": "apertium-eng-spa/eng-spa.automorf.bin",
        "wordlists": ["/usr/share/dict/american-english-large", "/usr/share/dict/british-english"],
        "real_in_wordlists": True,
        "letters": "abcdefghijklmnopqrstuvwxyz",
        "vowels": "aeiouy",
        "inner_word_min": 5,
        # English suffixes on their own read as pieces of words ("imity",
        # "nomy", "cacy"): of the control items read, 23 of 39 fragments
        # ended two words of the word lists or more, and 2 of 106 fine ones;
        # in the Romance languages such endings are mostly fine
        "shared_endings": 2,
        "neighbours": {
            "hunspell": [],
            "analysers": [],
            "wordlists": [],
        },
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
        "neighbours": {
            "hunspell": ["es_ES", "it_IT", "ca_ES"],
            "analysers": ["apertium-fr-es/es-fr.automorf.bin",
                          "apertium-spa-ita/ita-spa.automorf.bin",
                          "apertium-fra-cat/cat-fra.automorf.bin"],
            "wordlists": ["/usr/share/dict/spanish", "/usr/share/dict/italian",
                          "/usr/share/dict/catalan"],
        },
    },
    "es": {
        "freq": ["es_50k.txt"],
        "analyser": "apertium-fr-es/es-fr.automorf.bin",
        "wordlists": ["/usr/share/dict/spanish"],
        "real_in_wordlists": False,
        "letters": "abcdefghijklmnopqrstuvwxyzáéíñóúü",
        "attested_endings": True,
        "suffix_endings": {"ente": 7, "tión": 5},
        "vowels": "aeiouáéíóúü",
        "inner_word_min": 5,
        "neighbours": {
            "hunspell": ["pt_PT", "pt_BR", "gl_ES", "ca_ES", "it_IT"],
            "analysers": ["apertium-es-pt/pt-es.automorf.bin",
                          "apertium-es-gl/gl-es.automorf.bin",
                          "apertium-spa-cat/cat-spa.automorf.bin",
                          "apertium-spa-ita/ita-spa.automorf.bin"],
            "wordlists": ["/usr/share/dict/portuguese", "/usr/share/dict/brazilian",
                          "/usr/share/dict/galician-minimos", "/usr/share/dict/catalan",
                          "/usr/share/dict/italian"],
        },
    },
    "pt": {
        "freq": ["pt_50k.txt", "pt_br_50k.txt"],
        "analyser": "apertium-es-pt/pt-es.automorf.bin",
        "wordlists": ["/usr/share/dict/portuguese", "/usr/share/dict/brazilian"],
        "real_in_wordlists": True,
        "letters": "abcdefghijklmnopqrstuvwxyzáàâãçéêíóôõú",
        "suffix_endings": {"ente": 7},
        "vowels": "aeiouáàâãéêíóôõú",
        "inner_word_min": 5,
        "neighbours": {
            "hunspell": ["es_ES", "gl_ES", "it_IT"],
            "analysers": ["apertium-es-pt/es-pt.automorf.bin",
                          "apertium-pt-gl/gl-pt.automorf.bin",
                          "apertium-spa-ita/ita-spa.automorf.bin"],
            "wordlists": ["/usr/share/dict/spanish", "/usr/share/dict/galician-minimos",
                          "/usr/share/dict/italian"],
        },
    },
    "sv": {
        "freq": ["sv_50k.txt"],
        "analyser": "apertium-swe-nor/swe-nob.automorf.bin",
        "wordlists": ["/usr/share/dict/swedish"],
        "real_in_wordlists": False,
        "letters": "abcdefghijklmnopqrstuvwxyzåäöé",
        "vowels": "aeiouyåäöé",
        "inner_word_min": 4,
        # the word list rates made-up strings above real words (its letter
        # model put the control items of a file 0.15 nats a letter above the
        # real items, the subtitle forms 0.12 below): matched on a model of
        # both, control items sat low for models of other word lists
        "letter_model": "subtitles",
        "neighbours": {
            "hunspell": ["nb_NO", "nn_NO", "da_DK"],
            "analysers": ["apertium-swe-nor/nob-swe.automorf.bin",
                          "apertium-swe-nor/nno-swe.automorf.bin",
                          "apertium-swe-dan/dan-swe.automorf.bin"],
            "wordlists": ["/usr/share/dict/bokmaal", "/usr/share/dict/nynorsk",
                          "/usr/share/dict/danish"],
        },
    },
}

# ---------------------------------------------------------------- lemmas and bands

CONTENT_TAGS = {"n", "vblex", "adj", "adv"}
BAND = 1000             # lemmas a level
LEVELS = 5
POOL_RANKS = 40000      # headwords up to this rank may lend their shape to pseudowords
EM_SHARPEN = 2.0        # >1 gives an ambiguous form mostly to its likelier lemma
OWN_SHARE_MIN = 0.5     # a headword must own at least this share of its own form
OWN_FORM_RATIO = 0.02   # the headword itself must carry this part of its lemma's count
MIN_FORM_COUNT = 50     # a headword must itself occur as a form at least this often
BORROWED_SHARE = 0.5    # at most this part of a lemma's count may come from a form
                        # that belongs mostly to another lemma or language
FOREIGN_RATIO = 1.0     # a form is another language's when its share of that
                        # language's subtitles is this many times its share here
LOAN_LOGPROB_MARGIN = 0.35  # an English word whose letters fit English better than
                            # the language by this much (nats a letter) is a loan
VARIETY_RATIO = 4.0     # Portuguese: counts per million in the two varieties
                        # may differ by at most this factor
VARIETY_MIN_COUNT = 20  # Portuguese: a headword occurs this often in both varieties

# ---------------------------------------------------------------- pseudowords

MIN_PSEUDO_LENGTH = 3   # control items as short as the shortest real items
NEAR_ONE_EDIT_SHORT_TOP = 2000  # under 5 letters every string is one edit from some
                        # frequent form: a short control item keeps clear of this many
                        # most frequent forms only
# A control item may not end as inflected forms do ("-aient", "-aron", "-ade"):
# an ending (the longest of 4, 3, 2 letters that ends at least
# INFLECTED_ENDING_MIN analysed forms) at which fewer than INFLECTED_CITATION_SHARE
# of the forms are their own lemma looks conjugated or inflected, unless
# INFLECTED_REAL_MIN real items of the language end so.
INFLECTED_ENDING_MIN = 20
INFLECTED_CITATION_SHARE = 0.4
INFLECTED_REAL_MIN = 2
# The pool of candidates that get the costly features of likeness.py: for each
# real item, this many nearest candidates on the cheap features.
SHORTLIST_PER_ITEM = 100
TRIES_PER_TEMPLATE = 400 # candidates made from one template at most
TRIES_SHORT_TEMPLATE = 4000  # ... from a template of at most SHORT_TEMPLATE letters
SHORT_TEMPLATE = 6
SHORT_WORDLIST_TEMPLATE = 6  # dictionary forms of the word lists up to this length
                        # lend their shape too (pseudowords.short_templates)
MIDDLE_WORDLIST_TEMPLATE = 8  # ... and the commonest of them up to this length,
MIDDLE_TEMPLATES = 3000       # this many
STALE_TRIES = 100       # a template stops after this many tries in a row that made
                        # nothing new
ENUMERATED_TEMPLATE = 5 # a template of at most this many letters gives every variant
ENUMERATED_PARTS = 25   # ... of two parts, each one of the commonest this many of its
                        # slot and place (syllables.SyllableMaker.every_variant)
SURVIVORS_PER_TEMPLATE = 40 # candidates kept from one template at most
DRAWS_PER_CLUSTER = 12  # replacement clusters tried for one cluster at most
GRAM_FORM_COUNT = 10    # forms rarer than this do not attest letter sequences
ATTESTED_ORDERS = (3, 4)  # every letter n-gram of these orders of a pseudoword
                        # (word start and end included) occurs in two real words
ATTESTED_ORDERS_SHORT = (3,)  # ... only these orders for a pseudoword of at most
ATTESTED_SHORT_LENGTH = 5     # this many letters
LOOK_ALIKE_DICE = 0.5   # trigram likeness that makes a long pseudoword a misspelling
                        # (+0.05 under 9 letters) ...
LOOK_ALIKE_DICE_LONG = 0.6  # ... and from LOOK_ALIKE_LONG_FROM letters, where words of one
LOOK_ALIKE_LONG_FROM = 10   # family share their long endings ("-issement", "-ateur") and an
                            # ordinary derivation shares half its trigrams with another
TEMPLATE_DICE = 0.6     # trigram likeness that makes a pseudoword a misspelling of its
                        # own template
LOOK_ALIKE_TOP = 10000  # ... of one of this many most frequent forms
SKELETON_MIN = 7        # from this length a pseudoword may not keep a word's consonants
NEAR_ONE_EDIT_TOP = 20000   # no pseudoword one edit from a form of this many most frequent,
                            # nor the beginning of one, nor most of its ending:
FRAGMENT_MIN = 4            # ... (pieces of this many letters or more)
FRAGMENT_END_SHARE = 0.6    # ... (an ending that is this share of the word or more)
SHARED_ENDING_BEFORE = 2    # a language's "shared_endings": no pseudoword is the ending of
                            # that many words of its word lists with this many letters or
                            # more before it
NEAR_TWO_EDITS_TOP = 5000   # nor two edits from one of these ...
NEAR_TWO_EDITS_LENGTH = 8   # ... when it has this many letters or more
# Near misses (accents ignored, a swap of two letters one edit) of the
# language's frequent forms: its 30,000 most frequent subtitle forms (about 1
# per million there) and any form of at least 3 per million. No control item
# of 5 letters or more is one edit from one, none of 8 or more two edits from
# one of 6 letters or more.
FREQUENT_FORMS = 30000
FREQUENT_PER_MILLION = 3.0
NEAR_MISS_ONE_EDIT_MIN = 5
NEAR_MISS_TWO_EDITS_MIN = 8
NEAR_MISS_TWO_EDITS_TARGET_MIN = 6
# No two control items of a language within two edits of each other (within
# one when either has fewer letters than this), nor made from one headword.
CLASH_TWO_EDITS_MIN = 6
ENDING_LETTERS = 4      # a pseudoword's last letters must end two real words, and ...
RARE_ENDING = 30        # ... when they end fewer than this many, so must its last
                        # letters and the one before ("-stión", not "-atión", in Spanish)
RARE_ENDING_FROM = 8    # ... in a pseudoword of this many letters or more
COMMON_ENDING_SHARE = 0.002  # an ending this common among the lemmas is kept as it is
# Control items are matched to a file's real items within these groups of
# lengths (letters, inclusive): each group gets anchors in proportion to its
# real items and is filled from candidates of its own lengths. Over the whole
# file the means may agree while one group's control items sit low on the
# letter model or sparse in neighbours, which a tree model finds through
# length and that feature together.
LENGTH_GROUPS = ((3, 4), (5, 5), (6, 7), (8, 9), (10, 13))
# The refining's own nonlinear model: gradient boosting on length, accents and
# the lexicon-A features, on the refining's folds
BOOSTING_TREES = 30
BOOSTING_DEPTH = 2
BOOSTING_RATE = 0.1

# ---------------------------------------------------------------- measures (checker)

NGRAM_ORDER = 4         # letter n-gram model of the language's vocabulary
CV_FOLDS = 5
CV_REPEATS = 4
# The random forest on the surface features: a figure printed and shown in the
# datasheet, not held to AUC_MAX. Its folds are seeded apart from the others'.
FOREST_TREES = 200
FOREST_MIN_LEAF = 3
FOREST_SEED = 9001
AUC_MAX = 0.65          # no model may tell control items from real items better
GUESSER_MAX = 600       # mean adjusted score of a candidate who knows no word
GUESSER_TESTS = 2000    # simulated tests per strategy
PARALLEL_RANK_TOLERANCE = 0.10  # median lemma rank of a band, two versions
PARALLEL_LOOKALIKE_TOLERANCE = 3  # English look-alikes of a band, two versions
PARALLEL_AUC_TOLERANCE = 0.05
TEST_LINES = 20         # lines of a file that one test uses
POINTS_PER_YES = 50

