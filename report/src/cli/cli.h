// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/csv/csv.h"
#include "output/html/html.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel::report {

enum class ExitCode { ok = 0, inputProblem = 1, usage = 2 };

struct Options {
    std::vector<std::string> inputs; // "-" is standard input
    bool csv = false;                // write the table (also when nothing else is asked for)
    std::optional<std::string> csvPath;
    std::optional<std::string> htmlPath;
    std::string title = "Vocabulary test results";
    int maxFalseAlarms = defaultMaxFalseAlarms;
    int maxRows = defaultMaxRows;        // rows of the HTML page's candidate table
    bool includeJoined = false;          // results of joined lines in the summaries
    bool force = false;                  // overwrite an output that holds result lines
    bool includeInvalid = false;         // invalid results in the summaries
    std::optional<std::string> xlsxPath; // the workbook
    std::optional<std::string> longPath; // the long table, one row per result and band
    std::optional<std::string> keyPath;  // names replaced by keyed pseudonyms
    std::vector<std::string> itemInputs; // item records, each given with --items
    std::optional<std::string> itemsCsvPath;
    CsvOptions csvOptions;
    bool help = false;
    bool version = false;
};

struct UsageError {
    std::string message;
};

[[nodiscard]] std::variant<Options, UsageError>
parseArguments(const std::vector<std::string>& args);

[[nodiscard]] std::string helpText();

// The descriptors behind `in` and `out` when they are files of the system (in the program,
// 0 and 1): standard input is then read as it comes, and neither may be the same file as an
// output or an input. -1 when they are not.
struct StandardFiles {
    int in = -1;
    int out = -1;
};

// The whole program: args without the program name.
[[nodiscard]] ExitCode run(const std::vector<std::string>& args, std::istream& in,
                           std::ostream& out, std::ostream& err, StandardFiles standard = {});

} // namespace quorvel::report
