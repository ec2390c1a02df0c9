# SPDX-License-Identifier: GPL-3.0-or-later
"""Real items: which lemmas may be headwords, and how each band's headwords
are spread over its ranks and dealt to the versions of a language."""

import catalogue
import lexicon
import rules
import settings


def encodable(w):
    try:
        w.encode(catalogue.ENCODING)
        return True
    except UnicodeEncodeError:
        return False


def real_rejection(lang, key, rank):
    """Why lemma key may not be a real item nor lend its shape to a
    pseudoword, or None. Hand strikes and dictionaries are judged apart."""
    lemma = key[0]
    cfg = lang.cfg
    counts = lang.counts
    if not (catalogue.MIN_WORD <= len(lemma) <= catalogue.MAX_WORD):
        return "length"
    if not set(lemma) <= set(cfg["letters"]) or not set(lemma) & set(cfg["vowels"]) \
            or not encodable(lemma):
        return "letters"
    if counts.get(lemma, 0) < settings.MIN_FORM_COUNT:
        return "headword form rare"
    if lang.shares.get(lemma, {}).get(key, 0.0) < settings.OWN_SHARE_MIN:
        return "form belongs to another lemma"
    if counts[lemma] < settings.OWN_FORM_RATIO * lang.totals[key]:
        return "headword form rare beside its other forms"
    if rules.borrowed_share(key, lang.forms[key], counts, lang.shares,
                            lang.foreign) > settings.BORROWED_SHARE:
        return "count borrowed from another lemma or language"
    if lemma in lang.stop:
        return "function word list"
    if lemma in lang.offensive:
        return "offensive or hand-struck"
    if lemma in lang.names:
        return "mostly a name"
    if lang.code != "en" and rules.is_loan(lemma, lang.english, lang.model, lang.english_model):
        return "loan in its foreign spelling"
    if rules.diminutive_base(lemma, lang.code, lang.lemmas):
        return "diminutive"
    if cfg["real_in_wordlists"] and not all(lemma in wl for wl in lang.wordlists):
        return "missing from a large word list"
    return None


def variety_rejection(lang, lemma):
    """Why a lemma is not standard in every variety of the language, or None."""
    if len(lang.varieties) < 2:
        return None
    if min(t.get(lemma, 0) for t in lang.varieties) < settings.VARIETY_MIN_COUNT:
        return "rare in one variety"
    per_million = [t.get(lemma, 0) * 1e6 / tot for t, tot in zip(lang.varieties, lang.variety_totals)]
    if max(per_million) > settings.VARIETY_RATIO * min(per_million):
        return "far commoner in one variety"
    return None


def not_dictionary_form(lang, lemma):
    """Why a headword is not the form a dictionary lists, or None: it is also
    a form of a verb of another lemma (a participle: French "inclus",
    Swedish "bortkastad"), or (Spanish, Portuguese) the feminine of a
    headword in -o or -or ("nieta", "hermana")."""
    for other, tags in lang.analyses.get(lemma, []):
        if other.lower() != lemma and tags and tags[0] == "vblex":
            return "form of a verb"
    if lang.code in ("es", "pt"):
        for fem, masc in (("a", "o"), ("ora", "or")):
            if lemma.endswith(fem) and lemma[:-len(fem)] + masc in lang.lemmas:
                return "feminine of another headword"
    return None


def moved_rank(rank, level):
    """The rank a headword moved by hand to band level takes: its place in
    its own band, carried over to the other."""
    return settings.BAND * (level - 1) + (rank - 1) % settings.BAND + 1


def headwords(lang, moves=None):
    """Clean headwords as {level: [(rank, word)]}, and the shapes that
    pseudowords are made from (clean but for hand strikes, varieties and
    dictionaries, so that a hand strike changes no pseudoword), as
    [(rank, word)]. moves: {word: band, or None to strike} from the hand
    list of band moves; a moved headword's own rank is kept in
    lang.original_rank."""
    moves = moves or {}
    cands = []
    shapes = []
    for key, rank in sorted(lang.ranks.items(), key=lambda kv: kv[1]):
        if key[1] != "C" or rank > settings.POOL_RANKS:
            continue
        why = real_rejection(lang, key, rank)
        if not why:
            shapes.append((rank, key[0]))
            if key[0] in lang.block:
                why = "offensive or hand-struck"
            elif key[0] in moves and moves[key[0]] is None:
                why = "struck from the bands by hand"
            else:
                why = variety_rejection(lang, key[0]) or not_dictionary_form(lang, key[0])
        if why:
            if rank <= settings.BAND * settings.LEVELS:
                lang.reject("real: " + why)
            continue
        if moves.get(key[0]):
            lang.original_rank[key[0]] = rank
            rank = moved_rank(rank, moves[key[0]])
        cands.append((rank, key[0]))
    # a lemma the analyser spells "soeur" is shown as the dictionary spells it
    spelt = {}
    for _, w in cands:
        v = w
        for lig, plain in lang.cfg.get("ligatures", {}).items():
            v = v.replace(plain, lig)
        if v != w:
            spelt[w] = v
    words = [w for _, w in cands] + sorted(spelt.values())
    bad = set()
    for d in catalogue.HUNSPELL[lang.code]:
        bad |= lexicon.hunspell_rejects(words, d)
    pool = []
    for rank, w in cands:
        if w in bad and w in spelt and spelt[w] not in bad:
            lang.lemma_of[spelt[w]] = w
            w = spelt[w]
        if w in bad:
            if rank <= settings.BAND * settings.LEVELS:
                lang.reject("real: hunspell rejects")
            continue
        pool.append((rank, w))
    pool.sort()
    bands = {lv: [(r, w) for r, w in pool if settings.BAND * (lv - 1) < r <= settings.BAND * lv]
             for lv in range(1, settings.LEVELS + 1)}
    return bands, shapes


def spread(items, n, lo, hi):
    """n of the (rank, word) items, spread evenly over the ranks lo+1..hi: the
    k-th takes the unused item nearest to the centre of the k-th of n equal
    slots. Striking one word by hand thus changes the choice of one slot."""
    if len(items) < n:
        raise SystemExit(f"band holds only {len(items)} clean headwords, {n} needed")
    free = list(items)
    out = []
    for k in range(n):
        centre = lo + (k + 0.5) * (hi - lo) / n
        best = min(range(len(free)), key=lambda i: (abs(free[i][0] - centre), free[i][0]))
        out.append(free.pop(best))
    return sorted(out)


def deal(chosen, nfiles, english):
    """Deals a band's (rank, word) choices to the versions: consecutive words
    in rank order go A B B A, English look-alikes and the other words each on
    their own, and within them each group of lengths (settings.LENGTH_GROUPS)
    on its own, so the versions get the same spread of ranks, the same number
    of words spelled like English words and the same number of short words
    (short real items are where control items are hardest to make alike).
    Where a group's count is odd, its spare word goes to the version that has
    fewer so far. Returns one list per file."""
    out = [[] for _ in range(nfiles)]
    if nfiles == 1:
        out[0] = list(chosen)
        return out
    groups = {}
    for c in chosen:
        groups.setdefault((c[1] not in english, length_group(c[1])), []).append(c)
    for key in sorted(groups):
        sides = [(i % 2) ^ ((i // 2) % 2) for i in range(len(groups[key]))]
        if (sides.count(0) - sides.count(1)) * (len(out[0]) - len(out[1])) > 0:
            sides = [1 - k for k in sides]
        for item, k in zip(groups[key], sides):
            out[k].append(item)
    for o in out:
        o.sort()
    return out


def length_group(word):
    """The index of word's group in settings.LENGTH_GROUPS (the last for a
    longer word, the first for a shorter one)."""
    n = len(word)
    for i, (lo, hi) in enumerate(settings.LENGTH_GROUPS):
        if n <= hi:
            return i
    return len(settings.LENGTH_GROUPS) - 1
    for group in ([c for c in chosen if c[1] in english], [c for c in chosen if c[1] not in english]):
        for i, item in enumerate(group):
            out[(i % 2) ^ ((i // 2) % 2)].append(item)
    return out
