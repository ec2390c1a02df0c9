// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/record.h"

#include <algorithm>

namespace quorvel::report {

Flags checkResult(const ResultLine& result, int maxFalseAlarms) {
    const Counts& c = result.counts;
    Flags flags;
    flags.allYes = std::all_of(c.begin(), c.end(), [](int n) { return n >= itemsPerBand; });
    flags.allNo = std::all_of(c.begin(), c.end(), [](int n) { return n == 0; });
    flags.manyFalseAlarms = c[0] >= maxFalseAlarms;
    const Scores scores = scoresOf(c);
    flags.scoresDiffer = scores.raw != result.storedRaw || scores.adjusted != result.storedAdjusted;
    flags.countOutOfRange = std::any_of(c.begin(), c.end(), [](int n) { return n > itemsPerBand; });
    return flags;
}

Standing standing(const Flags& marks) {
    if (marks.allYes || marks.allNo || marks.manyFalseAlarms || marks.countOutOfRange) {
        return Standing::Invalid;
    }
    if (marks.joined || marks.scoresDiffer) {
        return Standing::Warning;
    }
    return Standing::Clean;
}

std::string describe(const Diagnostic& diagnostic) {
    return diagnostic.file + ":" + std::to_string(diagnostic.line) + ": " +
           (diagnostic.kind == Diagnostic::Kind::Skipped ? "" : "warning: ") + diagnostic.message;
}

} // namespace quorvel::report
