# SPDX-License-Identifier: GPL-3.0-or-later
"""Writing a word file, its provenance table and the record of the inputs."""

import os

import catalogue
import settings

INPUTS_FILE = "build_inputs.tsv"


def write_file(out_dir, name, items, meta, rng):
    """items: {level: [word]*100}; meta: word -> (rank, count, note). Writes
    the word file and its provenance table, in file order; returns the items
    as [(line, level, word)] in file order."""
    lines = []
    rows = []
    placed = []
    order = {lv: list(ws) for lv, ws in items.items()}
    for lv in sorted(order):
        rng.shuffle(order[lv])
    for i in range(catalogue.LINES):
        levels = list(range(settings.LEVELS + 1))
        rng.shuffle(levels)
        line = ""
        for lv in levels:
            w = order[lv][i]
            line += (str(lv) + w).ljust(catalogue.ITEM_WIDTH)
            placed.append((i + 1, lv, w))
            rank, count, note = meta[w]
            rows.append(f"{w}\t{lv}\t{rank}\t{count}\t{note}")
        assert len(line) == catalogue.LINE_WIDTH
        lines.append(line)
    with open(os.path.join(out_dir, name), "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode(catalogue.ENCODING))
    tsv = os.path.join(out_dir, os.path.splitext(name)[0] + ".tsv")
    with open(tsv, "w", encoding="utf-8", newline="\n") as f:
        f.write("item\tlevel\tlemma_rank\tcount\tnote\n")
        f.write("".join(r + "\n" for r in rows))
    return placed


def write_inputs(out_dir, inputs, seed, maker="syllables"):
    """The record of what the build read: each input file with its checksum,
    each Debian dictionary, word list and analyser with its package version."""
    with open(os.path.join(out_dir, INPUTS_FILE), "w", encoding="utf-8", newline="\n") as f:
        f.write("kind\tname\tversion\n")
        f.write(f"seed\t-\t{seed}\n")
        if maker != "syllables":
            f.write(f"control item maker\t-\t{maker}\n")
        f.write("".join(l + "\n" for l in inputs.lines()))


def read_provenance(path):
    """word -> (level, rank or None) from a provenance table."""
    out = {}
    with open(path, encoding="utf-8") as f:
        next(f)
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) >= 3:
                out[parts[0]] = (int(parts[1]), int(parts[2]) if parts[2].isdigit() else None)
    return out
