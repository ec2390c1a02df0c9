// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/class_view.h"

#include <algorithm>

namespace quorvel::report {

void GroupStats::add(const BandCounts& counts, bool count, Standing standingOfResult) {
    add(counts, computeIndices(counts), computeExtraIndices(counts), count, standingOfResult);
}

void GroupStats::add(const BandCounts& counts, const std::optional<Indices>& ix,
                     const ExtraIndices& extra, bool count, Standing standingOfResult) {
    ++results;
    if (!count) {
        ++excluded;
        return;
    }
    if (standingOfResult == Standing::Warning) {
        ++warnings;
    }
    const Scores scores = scoresOf(counts);
    raw.add(double(scores.raw));
    adjusted.add(double(scores.adjusted));
    const auto bin = std::clamp<long long>(scores.adjusted / histogramBin, 0, histogramBins - 1);
    ++histogram[static_cast<std::size_t>(bin)];
    if (ix) {
        hMinusF.add(ix->hMinusF);
        cfg.add(ix->cfg);
        aPrime.add(ix->aPrime);
        dPrime.add(ix->dPrime);
        isdt.add(extra.isdt);
        deltaM.add(extra.deltaM);
        percentCorrect.add(extra.percentCorrect);
        for (int level = 0; level < 6; ++level) {
            shareSums[level] += counts[level] / 20.0;
        }
        ++profiled;
        reliability.add(counts);
    }
}

} // namespace quorvel::report
