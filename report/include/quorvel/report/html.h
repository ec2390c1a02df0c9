#pragma once

#include "quorvel/report/class_view.h"
#include "quorvel/report/records.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvel::report {

inline constexpr int defaultMaxRows = 1000;

struct HtmlOptions {
    std::string title = "Vocabulary test results";
    std::vector<std::string> files; // the data files read, for the page's heading
    int skippedLines = 0;
    int maxFalseAlarms = defaultMaxFalseAlarms;
    int maxRows = defaultMaxRows; // rows of the candidate table; the rest are left out
    bool summarizeJoined = false; // count results from joined lines in the summaries
    std::string itemSections;     // the analysis of item records, when there is one
};

// The HTML page, built up one result at a time: summaries per list are gathered as the
// results go by, and only the first rows of the candidate table and the first lines to check
// are kept, so memory and the page's size stay bounded whatever the input (under 2 MB with the
// default number of rows).
class HtmlReport {
public:
    explicit HtmlReport(HtmlOptions options);

    void add(const Record& record);
    // A line that held several results is listed for a person to check.
    void note(const Diagnostic& diagnostic);
    void setSkippedLines(long long lines) { skippedLines_ = lines; }
    // The analysis of item records, placed before the guide to the scores.
    void setItemSections(std::string html) { options_.itemSections = std::move(html); }

    // One self-contained page: inline CSS and SVG, no scripts, nothing fetched.
    [[nodiscard]] std::string page() const;

    // Lists beyond this many share one section, so that no input makes the page large.
    static constexpr std::size_t maxLists = 24;
    // Lines to check listed on the page.
    static constexpr std::size_t maxLinesToCheck = 100;
    // Characters of a name or list name shown in the table.
    static constexpr std::size_t maxNameLength = 60;

private:
    struct List {
        std::string name;
        GroupStats stats;
    };
    struct Check {
        std::string file;
        long long line = 0;
        std::string excerpt;
    };

    std::size_t listFor(const std::string& name);

    HtmlOptions options_;
    std::vector<List> lists_;
    std::unordered_map<std::string, std::size_t> listIndex_;
    std::optional<std::size_t> otherLists_;
    std::vector<Record> rows_;
    std::vector<Check> checks_;
    long long results_ = 0;
    long long flagged_ = 0;
    long long joined_ = 0;
    long long joinedLines_ = 0;
    long long skippedLines_ = 0;
};

// The page of results held in memory.
[[nodiscard]] std::string toHtml(std::span<const Record> records, const HtmlOptions& options);

// Text with &, <, >, " and ' escaped; control characters become U+FFFD.
[[nodiscard]] std::string escapeHtml(std::string_view text);

} // namespace quorvel::report
