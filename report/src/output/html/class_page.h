// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The HTML page of the class view: a summary per language, then per class (data file) a
// summary per word list, the lines that could not be read, and the table of candidates grouped
// by class and list. Candidate rows are kept up to a limit; everything else is in ClassReport.

#include "analysis/class_report.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::report {

struct InputFile {
    std::string label;    // the class label
    std::string modified; // when the file was last changed, as text; empty if unknown
};

// The heading of a page when none is given.
inline constexpr std::string_view defaultTitle = "Vocabulary test results";

struct PageInfo {
    std::string title = std::string(defaultTitle);
    std::string written; // the date of the report
    std::vector<InputFile> files;
    int maxFalseAlarms = 5;
    bool pseudonymised = false;
    std::string baseStyle;     // the page's own CSS
    std::string legendHtml;    // the formulas
    std::string extraSections; // more sections, placed before the guide to the indices
};

class ClassPage {
public:
    static constexpr std::size_t defaultMaxRows = 1000;
    // Characters of a name or list name shown in the table.
    static constexpr std::size_t maxNameLength = 60;
    // Lines listed as skipped, and as to check; the rest are counted.
    static constexpr std::size_t maxLinesListed = 100;

    explicit ClassPage(std::size_t maxRows = defaultMaxRows) : maxRows_(maxRows) {}

    // A candidate for the table; kept while fewer than maxRows are. `counted` says whether it
    // is in the summaries.
    void add(const Record& record, bool counted);
    void skipped(SkippedLine line);
    // A line that held several results, for a person to check.
    void check(SkippedLine line);

    [[nodiscard]] std::string render(const ClassReport& report, const PageInfo& info) const;

private:
    struct Row {
        Record record; // its name, list name and language cut to maxNameLength characters
        bool counted = true;
    };

    // The heading: the title, what was read, what was left out, the files.
    [[nodiscard]] std::string header(const ClassReport& report, const PageInfo& info) const;
    [[nodiscard]] std::string candidateTable(const ClassReport& report, const PageInfo& info) const;
    // The rows kept, grouped by class, then by list, each in the order it first appeared.
    [[nodiscard]] std::vector<const Row*> rowsInGroups(const ClassReport& report) const;
    // The lines that could not be read, and the lines to check.
    [[nodiscard]] std::string linesSections(const ClassReport& report, const PageInfo& info) const;

    std::size_t maxRows_;
    std::size_t seen_ = 0;
    std::vector<Row> rows_;
    std::vector<SkippedLine> skipped_;
    std::size_t skippedSeen_ = 0;
    std::vector<SkippedLine> checks_;
    std::size_t checksSeen_ = 0;
};

} // namespace quorvel::report
