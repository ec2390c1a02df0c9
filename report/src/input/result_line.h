// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/record.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::report {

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
// left, so it may hold ": " itself. Trailing blanks are optional.
//
// A line is read as several results (a result appended to a line that had no line end) only
// when every part is a whole result, each ending in ": <control count> ", and each names one
// of the lists of the catalogue; otherwise what comes before the last result is its name. The
// line is read in one pass, in time linear in its length.
[[nodiscard]] LineParse parseLine(std::string_view line);

// One result as parts of the line it was read from.
struct ResultView {
    std::string_view name;
    int storedRaw = 0;
    int storedAdjusted = 0;
    std::string_view listName;
    Counts counts{};
};

// The result as a value of its own.
[[nodiscard]] ResultLine copyOf(const ResultView& view);

// The common case without a copy: true when the line holds exactly one result, which is then
// what parseLine would read; false when it holds none or several (parseLine tells which).
[[nodiscard]] bool parseSingleLine(std::string_view line, ResultView& result);

// Whether a list name is one of the catalogue's, in Windows-1252 or in UTF-8.
[[nodiscard]] bool isCatalogueList(std::string_view listName);

} // namespace quorvel::report
