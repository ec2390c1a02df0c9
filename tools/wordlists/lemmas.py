# SPDX-License-Identifier: GPL-3.0-or-later
"""From word-form counts to a ranking of lemmas: each form is analysed by the
language's apertium analyser and its count given to its lemmas."""

import settings


def reading_key(lemma, tags):
    """(lemma, class) with class 'C' for content words, 'F' for the rest;
    None for readings that are no lemma of the language's own vocabulary."""
    if not tags or "np" in tags or any(t.startswith("compound") for t in tags):
        return None
    if any(c in lemma for c in " #_-'"):
        return None
    cls = "C" if tags[0] in settings.CONTENT_TAGS and "joined" not in tags else "F"
    if any(t in ("abbr", "acr") for t in tags):
        cls = "F"
    return (lemma.lower(), cls)


def rank_lemmas(counts, analyses):
    """Gives each form's count to its lemmas. A form with several lemmas is
    shared in proportion to each lemma's own evidence, sharpened towards the
    likelier one: the evidence of a lemma is the count of its unambiguous
    forms plus a share of its citation form. So "peine" goes mostly to the
    noun peine rather than to the verb peiner, and "saw" mostly to see.
    Returns (totals, shares, ranks) where shares[form][key] is a fraction."""
    keys_of = {}
    for form, readings in analyses.items():
        ks = []
        for lemma, tags in readings:
            k = reading_key(lemma, tags)
            if k and k not in ks:
                ks.append(k)
        if ks:
            keys_of[form] = ks
    evidence = {}
    for form, ks in keys_of.items():
        for k in ks:
            if len(ks) == 1:
                evidence[k] = evidence.get(k, 0.0) + counts[form]
            elif k[0] == form:
                evidence[k] = evidence.get(k, 0.0) + counts[form] / len(ks)
    shares = {}
    totals = {}
    for form, ks in keys_of.items():
        ws = [(evidence.get(k, 0.0) + 1.0) ** settings.EM_SHARPEN for k in ks]
        tot = sum(ws)
        shares[form] = {k: w / tot for k, w in zip(ks, ws)}
        for k, sh in shares[form].items():
            totals[k] = totals.get(k, 0.0) + counts[form] * sh
    order = sorted(totals, key=lambda k: (-totals[k], k))
    ranks = {k: i + 1 for i, k in enumerate(order)}
    return totals, shares, ranks


def forms_of(shares):
    """key -> list of forms whose count goes (partly) to that lemma."""
    out = {}
    for form, sh in shares.items():
        for k in sh:
            out.setdefault(k, []).append(form)
    return out
