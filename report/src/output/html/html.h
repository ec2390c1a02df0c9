// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/class_report.h"
#include "analysis/class_view.h"
#include "model/record.h"
#include "output/html/class_page.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace quorvel::report {

inline constexpr int defaultMaxRows = static_cast<int>(ClassPage::defaultMaxRows);

struct HtmlOptions {
    // The title, the date of the report, the files read, the false-alarm threshold, whether
    // names are pseudonyms, and the sections of item records; the style and the key to the
    // formulas are the report's own.
    PageInfo page;
    int maxRows = defaultMaxRows; // rows of the candidate table; the rest are left out
};

// The HTML page of the class view. The summaries per class, list and language are the run's
// one ClassReport, gathered by the caller as the results go by; the page itself keeps only the
// first rows of the candidate table and the first lines to check, so memory and the page's size
// stay bounded whatever the input. Each record's file is its class.
class HtmlReport {
public:
    explicit HtmlReport(HtmlOptions options);

    // One result; `counted` says whether the summaries count it.
    void add(const Record& record, bool counted);
    // A skipped line is listed; a line that held several results is listed for a person to
    // check.
    void note(const Diagnostic& diagnostic);
    // The analysis of item records, placed before the guide to the scores.
    void setItemSections(std::string html) { options_.page.extraSections = std::move(html); }

    // One self-contained page: inline CSS and SVG, no scripts, nothing fetched.
    [[nodiscard]] std::string page(const ClassReport& summaries) const;

private:
    HtmlOptions options_;
    ClassPage page_;
};

// The page of results held in memory, with their summaries gathered as `summaries` asks (which
// results count).
[[nodiscard]] std::string toHtml(std::span<const Record> records, const HtmlOptions& options,
                                 ClassReport summaries = ClassReport(false));

} // namespace quorvel::report
