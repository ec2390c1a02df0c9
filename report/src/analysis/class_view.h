// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The summaries of a group of results, gathered one result at a time, so that any number of
// results takes the same memory.

#include "model/record.h"
#include "stats/indices.h"
#include "stats/measures.h"
#include "stats/summary.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::report {

// Everything the page, the workbook and the summaries show for one group of results (a list
// within a class, a class, a language), in constant memory.
struct GroupStats {
    static constexpr int histogramBin = 250;
    static constexpr int histogramBins = 20; // 0 to 5000

    int results = 0;  // every result seen
    int excluded = 0; // invalid results left out
    int warnings = 0; // results with a warning (counted)
    RunningSummary raw, adjusted, hMinusF, cfg, aPrime, dPrime, isdt, deltaM, percentCorrect;
    std::array<int, histogramBins> histogram{};
    std::array<double, 6> shareSums{}; // yes shares per band, [0] the control band
    int profiled = 0;
    BandReliability reliability;

    [[nodiscard]] int counted() const { return results - excluded; }

    // One result, with whether it is counted in the summaries.
    void add(const Record& record, bool count);
};

} // namespace quorvel::report
