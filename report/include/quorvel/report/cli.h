#pragma once

#include "quorvel/report/csv.h"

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

// The whole program: args without the program name.
[[nodiscard]] ExitCode run(const std::vector<std::string>& args, std::istream& in,
                           std::ostream& out, std::ostream& err);

} // namespace quorvel::report
