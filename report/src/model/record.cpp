// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/record.h"

#include "model/labels.h"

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

void Record::derive(int maxFalseAlarms, bool joined) {
    const Counts& counts = result.counts;
    recomputed = scoresOf(counts);
    indices = computeIndices(counts);
    extra = computeExtraIndices(counts);
    language = languageOf(result.listName);
    flags = checkResult(result, maxFalseAlarms);
    flags.joined = joined;
    standing = report::standing(flags);
}

Record recordOf(std::string file, long long line, ResultLine result, int maxFalseAlarms,
                bool joined) {
    Record record;
    record.file = std::move(file);
    record.line = line;
    record.result = std::move(result);
    record.derive(maxFalseAlarms, joined);
    return record;
}

std::string describe(const Diagnostic& diagnostic) {
    return diagnostic.file + ":" + std::to_string(diagnostic.line) + ": " +
           (diagnostic.kind == Diagnostic::Kind::Skipped ? "" : "warning: ") + diagnostic.message;
}

} // namespace quorvel::report
