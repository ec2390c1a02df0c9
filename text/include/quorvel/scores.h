// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

namespace quorvel {

inline constexpr int levels = 6;        // level 0 (controls) and the bands 1k to 5k
inline constexpr int gaugeMaximum = 20; // a gauge runs from 0 to 20; also the items per level
inline constexpr int pointsPerYes = 50;
inline constexpr int itemsPerTest = levels * gaugeMaximum; // 120 answers, 20 of each level

// The labels of the levels: [0] the control band (Err), [1] to [5] the bands 1k to 5k.
inline constexpr std::array<std::string_view, levels> levelLabels = {"Err", "1k", "2k",
                                                                     "3k",  "4k", "5k"};

// Yes counts c0 to c5: c0 the control items, c1 to c5 the bands 1k to 5k.
using Counts = std::array<int, levels>;

[[nodiscard]] constexpr int clampGauge(int value) {
    return value < 0 ? 0 : (value > gaugeMaximum ? gaugeMaximum : value);
}

// Sum of the (clamped) gauge values of levels 1 to 5.
[[nodiscard]] constexpr long long rawSum(const Counts& gauges) {
    long long sum = 0;
    for (int k = 1; k < levels; ++k) {
        sum += gauges[k];
    }
    return sum;
}

// Levels 1 to 5 less the level-0 count, never below 0; level 0 is left as it is.
[[nodiscard]] constexpr Counts adjustCounts(const Counts& counts) {
    Counts adjusted = counts;
    for (int k = 1; k < levels; ++k) {
        adjusted[k] = counts[0] < counts[k] ? counts[k] - counts[0] : 0;
    }
    return adjusted;
}

// Sum of the adjusted counts of levels 1 to 5.
[[nodiscard]] constexpr long long adjustedSum(const Counts& adjusted) {
    return rawSum(adjusted);
}

// The two scores of a test, in points; wide enough for any counts.
struct Scores {
    long long raw = 0;      // 50 x the sum of c1..c5, each clamped to 0..20
    long long adjusted = 0; // 50 x the sum of max(c_k - c0, 0) over k = 1..5, not clamped

    friend constexpr bool operator==(const Scores&, const Scores&) = default;
};

// The scores of the counts as they stand at the end of a test, before adjustment.
[[nodiscard]] constexpr Scores scoresOf(const Counts& counts) {
    Counts gauges{};
    for (int k = 0; k < levels; ++k) {
        gauges[k] = clampGauge(counts[k]);
    }
    return {rawSum(gauges) * pointsPerYes, adjustedSum(adjustCounts(counts)) * pointsPerYes};
}

} // namespace quorvel
