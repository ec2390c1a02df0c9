// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/record.h"

#include "model/labels.h"

#include <algorithm>

namespace quorvel::report {

// Builds a record from one parsed line by deriving everything from its counts. The scores are
// worked out first, because the indices and the flags both take them; the flags then decide the
// standing. This overload serves callers without scores at hand and works them out itself.
Flags checkResult(const ResultLine& result, int maxFalseAlarms) {
    return checkResult(result, maxFalseAlarms, scoresOf(result.counts));
}

Flags checkResult(const ResultLine& result, int maxFalseAlarms, const Scores& scores) {
    const Counts& c = result.counts;
    Flags flags;
    bool allFull = true;
    bool allZero = true;
    bool anyAbove = false;
    for (const int n : c) {
        // A count above the band size passes as full too, so six counts of 21 set both allYes and
        // countOutOfRange.
        allFull &= n >= itemsPerBand;
        allZero &= n == 0;
        anyAbove |= n > itemsPerBand;
    }
    flags.allYes = allFull;
    flags.allNo = allZero;
    flags.manyFalseAlarms = c[0] >= maxFalseAlarms;
    flags.scoresDiffer = scores.raw != result.storedRaw || scores.adjusted != result.storedAdjusted;
    flags.countOutOfRange = anyAbove;
    return flags;
}

Standing standing(const Flags& marks) {
    // Tested before the warnings, so a joined line with too many false alarms is Invalid, not
    // Warning.
    if (marks.allYes || marks.allNo || marks.manyFalseAlarms || marks.countOutOfRange) {
        return Standing::Invalid;
    }
    if (marks.joined || marks.scoresDiffer) {
        return Standing::Warning;
    }
    return Standing::Clean;
}

void Record::derive(int maxFalseAlarms, bool joined) {
    language = languageOf(result.listName);
    deriveFromCounts(maxFalseAlarms, joined);
}

void Record::deriveFromCounts(int maxFalseAlarms, bool joined) {
    const Counts& counts = result.counts;
    recomputed = scoresOf(counts);
    indices = computeIndices(counts, recomputed);
    extra = computeExtraIndices(counts);
    flags = checkResult(result, maxFalseAlarms, recomputed);
    // Set after checkResult, whose result replaces all the flags and leaves this one false, and
    // before the standing, which reads it.
    flags.joined = joined;
    // Qualified because the member of the same name hides the function here.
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
