#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How often the report's margin of error holds the truth, on simulated candidates.

    python3 bench/margin_coverage.py [CANDIDATES [TESTS_EACH [SEED]]]

Each simulated candidate has a known vocabulary and a known tendency to guess,
so the score the test gives them on average (their expected adjusted score)
is known exactly. Each sits the test many times; every sitting draws 20 words
of each band and 20 control items and is scored as the test scores it. For the
valid sittings (the report's rule: not every answer yes or no, fewer than 5
false alarms) this prints:

- the coverage of the shown 95 % range (adjusted +- 1.959964 SE, kept within
  0 to 5000): how often it holds the candidate's expected score, overall and
  per candidate;
- for two sittings of the same candidate (no real difference), how often the
  rule "different when the gap exceeds 1.96 sqrt(SE1^2 + SE2^2)" and the rule
  "different when the ranges do not overlap" call them different;
- for two different candidates, how often gap +- 1.96 sqrt(SE1^2 + SE2^2) holds
  the difference of their expected scores.

The SE is the report's (report/README.md, "Margin of error"): the share of
yes of each count taken at the centre of its Wilson interval, the variance of
the adjusted score 50^2 (v1 + ... + v5 + m^2 v0), m the bands above the false
alarms.

The model of a candidate: a vocabulary V drawn evenly from 0 to 5000 words;
the chance of knowing a word of band k (words (k-1)000 to k000) is
1 / (1 + exp(-2 (V/1000 - (k - 0.5)))); a word not known, and every control
item, is said yes to with the candidate's guessing rate g = 0.25 u^2 (u drawn
evenly from 0 to 1; 8 % on average). Defaults: 300 candidates, 2000 sittings
each, seed 20261216.
"""

import bisect
import math
import random
import sys

ITEMS = 20
WORDS_PER_YES = 50
ALL_WORDS = 5000
Z = 1.959963984540054
MAX_FALSE_ALARMS = 5


def binomial_pmf(n, p):
    return [math.comb(n, x) * p ** x * (1 - p) ** (n - x) for x in range(n + 1)]


def cumulative(pmf):
    total = 0.0
    out = []
    for value in pmf:
        total += value
        out.append(total)
    out[-1] = 1.0
    return out


class Candidate:
    def __init__(self, rng):
        self.vocabulary = rng.uniform(0, ALL_WORDS)
        self.guessing = 0.25 * rng.random() ** 2
        known = [1 / (1 + math.exp(-2 * (self.vocabulary / 1000 - (k - 0.5))))
                 for k in range(1, 6)]
        # Yes to a word: known, or not known and guessed; yes to a control item: guessed.
        self.yes = [self.guessing] + [p + (1 - p) * self.guessing for p in known]
        self.pmf = [binomial_pmf(ITEMS, q) for q in self.yes]
        self.cdf = [cumulative(pmf) for pmf in self.pmf]
        # The expected adjusted score, exactly: 50 x sum over bands of E[max(t_k - t0, 0)].
        self.expected = WORDS_PER_YES * sum(
            sum(max(x - y, 0) * px * py
                for x, px in enumerate(self.pmf[k]) for y, py in enumerate(self.pmf[0]))
            for k in range(1, 6))

    def sit(self, rng):
        """Counts t0 (control items) and t1..t5 of one sitting."""
        return [bisect.bisect_left(cdf, rng.random()) for cdf in self.cdf]


def valid(counts):
    return not (all(c >= ITEMS for c in counts) or all(c == 0 for c in counts)
                or counts[0] >= MAX_FALSE_ALARMS)


def adjusted_and_se(counts):
    """The adjusted score and its standard error in words, as the report computes them."""
    n_tilde = ITEMS + Z * Z

    def variance(t):
        p = (t + Z * Z / 2) / n_tilde
        return ITEMS * ITEMS * p * (1 - p) / n_tilde

    t0 = counts[0]
    adjusted = WORDS_PER_YES * sum(max(t - t0, 0) for t in counts[1:])
    above = sum(1 for t in counts[1:] if t > t0)
    total = sum(variance(t) for t in counts[1:]) + above * above * variance(t0)
    return adjusted, WORDS_PER_YES * math.sqrt(total)


def shown_range(adjusted, se):
    return max(0.0, adjusted - Z * se), min(float(ALL_WORDS), adjusted + Z * se)


def main(argv):
    candidates_n = int(argv[1]) if len(argv) > 1 else 300
    sittings = int(argv[2]) if len(argv) > 2 else 2000
    seed = int(argv[3]) if len(argv) > 3 else 20261216
    rng = random.Random(seed)
    candidates = [Candidate(rng) for _ in range(candidates_n)]

    covered = total = 0
    per_candidate = []
    same_gap = same_overlap = same_pairs = 0
    diff_covered = diff_pairs = 0
    results = []  # per candidate: [(adjusted, se) or None] per sitting
    for candidate in candidates:
        mine = []
        hits = count = 0
        for _ in range(sittings):
            counts = candidate.sit(rng)
            if not valid(counts):
                mine.append(None)
                continue
            adjusted, se = adjusted_and_se(counts)
            mine.append((adjusted, se))
            low, high = shown_range(adjusted, se)
            count += 1
            if low <= candidate.expected <= high:
                hits += 1
        results.append(mine)
        covered += hits
        total += count
        if count >= sittings // 2:
            per_candidate.append((hits / count, candidate))
        # Two sittings of the same candidate: the 1st and 2nd, the 3rd and 4th, ...
        for a, b in zip(mine[0::2], mine[1::2]):
            if a is None or b is None:
                continue
            same_pairs += 1
            if abs(a[0] - b[0]) > Z * math.hypot(a[1], b[1]):
                same_gap += 1
            (low_a, high_a), (low_b, high_b) = shown_range(*a), shown_range(*b)
            if high_a < low_b or high_b < low_a:
                same_overlap += 1
    # Two different candidates: each with the next, sitting by sitting.
    for i, candidate in enumerate(candidates):
        other = (i + 1) % len(candidates)
        truth = candidate.expected - candidates[other].expected
        for a, b in zip(results[i], results[other]):
            if a is None or b is None:
                continue
            diff_pairs += 1
            if abs((a[0] - b[0]) - truth) <= Z * math.hypot(a[1], b[1]):
                diff_covered += 1

    per_candidate.sort(key=lambda c: c[0])
    below = [c for share, c in per_candidate if share < 0.95]
    well_below = sum(1 for share, _ in per_candidate if share < 0.90)
    print(f"candidates {candidates_n}, sittings each {sittings}, seed {seed}")
    print(f"valid sittings: {total} of {candidates_n * sittings}")
    print(f"shown range holds the expected score: {covered / total:.3f} (nominal 0.95)")
    print(f"per candidate (the {len(per_candidate)} valid at least half the time): "
          f"lowest {per_candidate[0][0]:.3f}, "
          f"median {per_candidate[len(per_candidate) // 2][0]:.3f}; "
          f"below 0.95 for {len(below)} ({len(below) / len(per_candidate):.1%}), "
          f"below 0.90 for {well_below} ({well_below / len(per_candidate):.1%})")
    if below:
        print("  those below 0.95: expected scores "
              + ", ".join(f"{c.expected:.0f}" for c in sorted(below, key=lambda c: c.expected))
              + "; guessing rates "
              + ", ".join(f"{c.guessing:.2f}" for c in sorted(below, key=lambda c: c.expected)))
    print(f"same candidate twice, called different by the gap rule: {same_gap / same_pairs:.4f} "
          f"(nominal 0.05), by ranges that do not overlap: {same_overlap / same_pairs:.4f} "
          f"({same_pairs} pairs)")
    print(f"two candidates, gap +- 1.96 sqrt(SE1^2 + SE2^2) holds the true difference: "
          f"{diff_covered / diff_pairs:.3f} (nominal 0.95, {diff_pairs} pairs)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
