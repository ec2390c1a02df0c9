#pragma once

#include "quorvel/scores.h"

#include <string>
#include <string_view>
#include <vector>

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

// What one line of a data file holds.
struct LineParse {
    // The results in the order they were written. Usually one; more than one when a result was
    // appended to a line that had no line end (the earlier ones come first).
    std::vector<ResultLine> results;
    // Why the line is not a result; empty when it is.
    std::string error;

    [[nodiscard]] bool ok() const { return !results.empty(); }
    [[nodiscard]] bool joined() const { return results.size() > 1; }
};

// Reads one line, without its line end. The line is read from the right: the control count,
// the five band counts, the list name, then the adjusted and raw scores; the name is what is
// left, so it may hold ": " itself. Trailing blanks are optional. A name that itself begins
// with a complete result line ending in a blank is split off as an earlier, joined result.
[[nodiscard]] LineParse parseLine(std::string_view line);

} // namespace quorvel::report
