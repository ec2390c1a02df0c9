#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quorvel {

inline constexpr int levels = 6;        // level 0 (controls) and the bands 1k to 5k
inline constexpr int gaugeMaximum = 20; // a gauge runs from 0 to 20
inline constexpr int pointsPerYes = 50;

using Counts = std::array<int, levels>;

[[nodiscard]] constexpr int clampGauge(int value) {
    return value < 0 ? 0 : (value > gaugeMaximum ? gaugeMaximum : value);
}

// Sum of the (clamped) gauge values of levels 1 to 5.
[[nodiscard]] int rawSum(const Counts& gauges);

// Levels 1 to 5 less the level-0 count, never below 0; level 0 is left as it is.
[[nodiscard]] Counts adjustCounts(const Counts& counts);

// Sum of the adjusted counts of levels 1 to 5.
[[nodiscard]] int adjustedSum(const Counts& adjusted);

// "name: raw: adjusted: list t1 t2 t3 t4 t5: t0 ". Control characters in the name (0x00 to 0x1F
// and 0x7F) become blanks, so that a result is always exactly one plain line of the data file.
[[nodiscard]] std::string resultLine(std::string_view name, std::string_view rawScore,
                                     std::string_view adjustedScore, std::string_view listName,
                                     const std::array<std::string, levels>& countTexts);

} // namespace quorvel
