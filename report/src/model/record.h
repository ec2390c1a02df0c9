// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one result is, as every layer above the reader sees it: the line as written, and the
// record the outputs show, with its indices and flags.

#include "quorvel/scores.h"
#include "stats/indices.h"
#include "stats/measures.h"

#include <optional>
#include <string>

namespace quorvel::report {

// Yes counts of one test: counts[0] is the control band (t0, false alarms), counts[1] to
// counts[5] the bands 1k to 5k (t1 to t5), as written before adjustment.
using quorvel::Counts;

// One result as the test program writes it:
//   name: raw: adjusted: list t1 t2 t3 t4 t5: t0 <blank>
// Texts are kept as the bytes of the line.
struct ResultLine {
    std::string name;
    int storedRaw = 0;
    int storedAdjusted = 0;
    std::string listName;
    Counts counts{};

    bool operator==(const ResultLine&) const = default;
};

struct Flags {
    bool allYes = false;          // every one of the 120 answers yes
    bool allNo = false;           // every answer no
    bool manyFalseAlarms = false; // t0 at or above the threshold
    bool scoresDiffer = false;    // stored raw or adjusted score differs from the counts
    bool countOutOfRange = false; // a count above 20
    bool joined = false;          // read from a line that held more than one result

    [[nodiscard]] bool any() const {
        return allYes || allNo || manyFalseAlarms || scoresDiffer || countOutOfRange || joined;
    }
    bool operator==(const Flags&) const = default;
};

[[nodiscard]] Flags checkResult(const ResultLine& result, int maxFalseAlarms);
// The same, with the scores of the result's counts worked out already.
[[nodiscard]] Flags checkResult(const ResultLine& result, int maxFalseAlarms,
                                const Scores& recomputed);

// How a result counts. Invalid results (every answer yes, every answer no, too many false
// alarms, a count above 20) say nothing about vocabulary and are left out of the summaries
// unless asked for. Results with a warning (a joined line, stored scores that differ) are read
// correctly from their counts and always count.
enum class Standing { Clean, Warning, Invalid };

[[nodiscard]] Standing standing(const Flags& marks);

// One result of a data file, with everything the outputs show: the one shape of a result above
// the reader, filled once by it and handed to every output and summary as it is. Its texts are
// display texts: UTF-8, without control characters, the name and list name trimmed of blanks.
struct Record {
    std::string file;   // the class label: the data file as the outputs name it
    long long line = 0; // counted from 1
    ResultLine result;
    Scores recomputed;
    std::optional<Indices> indices;
    ExtraIndices extra;   // I_SDT, delta-m, percent correct and the vocabulary interval
    std::string language; // of the list, so that both versions of a language pool
    Flags flags;
    Standing standing = Standing::Clean; // of the flags

    // Works out from `result` everything that follows from it: the recomputed scores, the
    // indices, the language, the flags (`joined` as given) and the standing.
    void derive(int maxFalseAlarms, bool joined);
    // The same, all but the language, which the caller has set from the list name.
    void deriveFromCounts(int maxFalseAlarms, bool joined);
};

// A record of one result, everything derived.
[[nodiscard]] Record recordOf(std::string file, long long line, ResultLine result,
                              int maxFalseAlarms = defaultMaxFalseAlarms, bool joined = false);

// A remark about one line: a line that is skipped, one read with a caveat, or a line that
// held several results, for a person to check.
struct Diagnostic {
    enum class Kind { Skipped, Warning, Joined };
    Kind kind = Kind::Skipped;
    std::string file;
    long long line = 0;
    std::string message;
    std::string excerpt; // the start of the line, as a display text
    // Why, without any text of the line; empty when the message says it all.
    std::string reason;

    bool operator==(const Diagnostic&) const = default;
};

// "file:line: message"
[[nodiscard]] std::string describe(const Diagnostic& diagnostic);

} // namespace quorvel::report
