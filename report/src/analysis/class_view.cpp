// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/class_view.h"

#include <algorithm>

namespace quorvel::report {

void GroupStats::add(const Record& record, bool count) {
    ++results;
    if (!count) {
        ++excluded;
        return;
    }
    if (record.standing == Standing::Warning) {
        ++warnings;
    }
    const BandCounts& counts = record.result.counts;
    const Scores& scores = record.recomputed;
    raw.add(double(scores.raw));
    adjusted.add(double(scores.adjusted));
    const auto bin = std::clamp<long long>(scores.adjusted / histogramBin, 0, histogramBins - 1);
    ++histogram[static_cast<std::size_t>(bin)];
    if (const auto& ix = record.indices) {
        const ExtraIndices& extra = record.extra;
        hMinusF.add(ix->hMinusF);
        cfg.add(ix->cfg);
        aPrime.add(ix->aPrime);
        dPrime.add(ix->dPrime);
        isdt.add(extra.isdt);
        deltaM.add(extra.deltaM);
        percentCorrect.add(extra.percentCorrect);
        for (int level = 0; level < levels; ++level) {
            shareSums[level] += counts[level] / double(itemsPerBand);
        }
        ++profiled;
        reliability.add(counts);
    }
}

} // namespace quorvel::report
