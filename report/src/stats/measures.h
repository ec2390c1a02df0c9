// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Scores of the yes/no literature that sit beside the basic indices, the margin of error of a
// vocabulary estimate, and the reliability of a group's band counts. Pure arithmetic on the
// counts; nothing here knows about files or output formats.

#include "quorvel/scores.h"

#include <array>
#include <optional>

namespace quorvel::report {

// Counts as the result line holds them: [0] the control band, [1]..[5] the bands 1k..5k.
using BandCounts = quorvel::Counts;

// I_SDT = 1 - (4h(1-f) - 2(h-f)(1+h-f)) / (4h(1-f) - (h-f)(1+h-f)). 1 for h = 1, f = 0; 0 for
// h = f; negative below chance. None where the denominator vanishes (h = f = 0, h = f = 1,
// h = 0 with f = 1).
[[nodiscard]] std::optional<double> isdt(double h, double f);

// Delta-m = (h - f) / (1 - f) - f / h. None when h = 0 or f = 1.
[[nodiscard]] std::optional<double> deltaM(double h, double f);

// The average of the share correct on words and on control items, (h + (1 - f)) / 2.
[[nodiscard]] double percentCorrect(double h, double f);

// z for a two-sided 95 % interval.
inline constexpr double z95 = 1.959963984540054;

struct Range {
    double low = 0;
    double high = 0;

    bool operator==(const Range&) const = default;
};

// Wilson's score interval for a share of yes answers, `yes` out of `items`, at 95 %.
[[nodiscard]] Range wilsonInterval(int yes, int items);

// The 95 % interval of the vocabulary estimate 50 x sum of max(t_k - t0, 0), in words out of
// 5000. Each band's share of yes answers is taken at the centre of its Wilson interval,
// p~ = (t + z^2/2) / (20 + z^2), with variance p~(1 - p~) / (20 + z^2) (the Agresti-Coull
// form); in counts a band contributes 20^2 p~(1 - p~) / (20 + z^2). The five bands add their
// variances; the control count, subtracted once for each of the m bands above it, adds m^2
// times its own. The interval is estimate +- z * 50 * sqrt(sum), kept within 0..5000. None
// when a count lies outside 0..20.
struct VocabularyInterval {
    int estimate = 0;
    Range words;
    double standardError = 0; // in words
};
[[nodiscard]] std::optional<VocabularyInterval> vocabularyInterval(const BandCounts& counts);

// Cronbach's alpha over the five band counts of a group of results, gathered one result at a
// time in constant memory. The total is t1 + ... + t5; alpha = 5/4 (1 - sum of the band
// variances / variance of the total), all with n - 1. The standard error of measurement is
// SD(total) sqrt(1 - alpha), given in words (x 50), the unit of the raw score.
class BandReliability {
public:
    static constexpr int minimumResults = 10;

    void add(const BandCounts& counts);

    [[nodiscard]] int count() const { return n_; }
    // None for fewer than two results or when the totals do not vary.
    [[nodiscard]] std::optional<double> alpha() const;
    [[nodiscard]] std::optional<double> semWords() const;
    // Alpha is shown only from `minimumResults` results on.
    [[nodiscard]] bool enough() const { return n_ >= minimumResults; }

private:
    [[nodiscard]] double variance(double sum, double squares) const;

    int n_ = 0;
    std::array<double, 5> sums_{};
    std::array<double, 5> squares_{};
    double totalSum_ = 0;
    double totalSquares_ = 0;
};

// The scores of the yes/no literature that the table and the summaries add for one result; all
// empty when a count lies outside 0..20.
struct ExtraIndices {
    std::optional<double> isdt;
    std::optional<double> deltaM;
    std::optional<double> percentCorrect;
    std::optional<VocabularyInterval> interval;
};
[[nodiscard]] ExtraIndices computeExtraIndices(const BandCounts& counts);

} // namespace quorvel::report
