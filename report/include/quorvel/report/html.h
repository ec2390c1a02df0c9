#pragma once

#include "quorvel/report/records.h"

#include <span>
#include <string>
#include <vector>

namespace quorvel::report {

struct HtmlOptions {
    std::string title = "Vocabulary test results";
    std::vector<std::string> files; // the data files read, for the page's heading
    int skippedLines = 0;
    int maxFalseAlarms = defaultMaxFalseAlarms;
};

// One self-contained page: inline CSS and SVG, no scripts, nothing fetched.
[[nodiscard]] std::string toHtml(std::span<const Record> records, const HtmlOptions& options);

// Text with &, <, >, " and ' escaped; control characters become U+FFFD.
[[nodiscard]] std::string escapeHtml(std::string_view text);

} // namespace quorvel::report
