// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/record.h"
#include "output/csv/csv.h"
#include "privacy/pseudonym.h"

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvel::report {

// The command line's part: reads the item records named ("-" standard input), reports what
// was skipped and, naming each, the tests that disagree with their result line or have none
// and the result lines without a test on `err`, writes the
// per-item table to `csvPath` when given ("-" standard output), and returns the page's
// sections. `results` are the result lines read, for the check (none: no check).
struct ItemOutputs {
    std::string htmlSections;
    bool problem = false; // a file could not be read or written, or a row or test was skipped
};
[[nodiscard]] ItemOutputs runItems(const std::vector<std::string>& inputs,
                                   const std::optional<std::string>& csvPath,
                                   const CsvOptions& csvOptions, std::span<const Record> results,
                                   std::istream& in, std::ostream& out, std::ostream& err,
                                   const Pseudonymiser* pseudonymiser = nullptr,
                                   int maxFalseAlarms = defaultMaxFalseAlarms);

} // namespace quorvel::report
