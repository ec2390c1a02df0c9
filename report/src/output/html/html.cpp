// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/html/html.h"

#include "analysis/class_report.h"
#include "output/html/class_page.h"
#include "quorvel/report/formulas.h"
#include "text/encoding.h"
#include "text/html_escape.h"

#include <algorithm>

namespace quorvel::report {

namespace {

// Supplies the style and the legend of the page and passes results on to a ClassPage, which does
// the layout. HtmlReport is fed while the input is read, through add() and note(), and page() then
// joins what was kept with the caller's summaries. toHtml() does the same in one call for records
// already in memory. The class names in this style are those written by the functions that build
// the page, so the two must be changed together.
constexpr std::string_view style = R"css(
:root { --band: #3b6ea8; --err: #d9822b; --line: #c9ced6; --soft: #f3f5f8; --flag: #fff1dc; }
* { box-sizing: border-box; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { font-family: "DejaVu Sans", "Segoe UI", Arial, sans-serif; color: #1d2430; margin: 24px auto;
       max-width: 1120px; padding: 0 16px; font-size: 14px; line-height: 1.35; }
h1 { font-size: 24px; margin: 0 0 4px; }
h2 { font-size: 18px; margin: 0 0 8px; border-bottom: 2px solid var(--band); padding-bottom: 3px; }
h2 .n, h3 .n { font-weight: normal; color: #5a6472; font-size: 14px; }
h3 { font-size: 15px; margin: 12px 0 6px; }
.meta { color: #5a6472; margin: 0 0 18px; }
section { margin: 0 0 22px; }
.list .row { display: flex; flex-wrap: wrap; gap: 18px; align-items: flex-start; }
figure { margin: 0; width: min-content; }
figcaption { font-size: 12px; color: #5a6472; margin-top: 2px; }
table { border-collapse: collapse; }
th, td { padding: 3px 7px; text-align: right; border-bottom: 1px solid var(--line); }
th { background: var(--soft); font-weight: 600; }
th.text, td.text { text-align: left; }
table.summary { font-size: 13px; }
table.summary th, table.summary td { padding: 3px 6px; }
table.summary td:first-child { text-align: left; font-weight: 600; }
table.candidates { width: 100%; font-size: 12.5px; }
table.candidates th, table.candidates td { padding: 3px 4px; }
table.items { font-size: 12.5px; margin-bottom: 10px; }
table.items tr.flagged td { background: var(--flag); }
table.candidates tr.group th { background: #e4e9f0; text-align: left; }
.check ul { margin: 4px 0; padding-left: 20px; font-size: 12px; }
.more { color: #5a6472; font-size: 12px; }
.badge { display: inline-block; border: 1px solid var(--err); color: #8a4b0f; border-radius: 3px;
         padding: 0 4px; margin: 1px 2px 1px 0; font-size: 11px; white-space: nowrap; }
.source { color: #5a6472; font-size: 11px; }
.nowrap { white-space: nowrap; }
svg text { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 11px; fill: #1d2430; }
svg .grid { stroke: var(--line); stroke-width: 1; }
svg .axis { stroke: #5a6472; stroke-width: 1; }
svg .band { fill: var(--band); }
svg .err { fill: var(--err); }
.legend { font-size: 12px; color: #3a4350; }
.legend pre { font-size: 12px; white-space: pre-wrap; }
@page { size: A4 landscape; margin: 10mm; }
@media print {
  body { margin: 0; max-width: none; padding: 0; font-size: 10pt; }
  h2, h3 { break-after: avoid; }
  section.list { break-inside: avoid; }
  .list .row { flex-wrap: nowrap; gap: 14px; }
  table.candidates { font-size: 7.5pt; }
  table.candidates th, table.candidates td { padding: 2px 3px; }
  .badge { font-size: 7pt; white-space: normal; }
  .source, .meta, .reliability, .skipped { font-size: 8pt; }
  section.class { break-before: page; }
  section.languages + section.class { break-before: auto; }
  section.skipped, section.check { break-inside: avoid; }
  table.candidates tr.group { break-after: avoid; }
  table.items { font-size: 8pt; }
  table.items th, table.items td { padding: 2px 4px; }
  .item-columns { columns: 2; column-gap: 10mm; }
  .item-columns table.items { width: 100%; }
  .guide { break-inside: avoid; font-size: 9pt; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  .legend { break-inside: avoid; }
}
)css";

// The formulas line by line: escapeHtml() would turn their line ends into U+FFFD.
std::string formulasHtml() {
    std::string html;
    std::string_view rest = formulas;
    while (!rest.empty()) {
        // On the last line find() returns npos: substr() then takes all that is left, and the
        // whole rest is removed, which ends the loop. For "a", a line end and "b", the first pass
        // takes "a" and removes two characters, the second takes "b". Each piece gets a line end,
        // even if the last had none.
        const auto end = rest.find('\n');
        html += escapeHtml(rest.substr(0, end)) + "\n";
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return html;
}

// This text is fixed, including the limit of 20 and the names of the options, so a change to the
// rules for flags has to be carried over here by hand.
std::string legend() {
    return "<section class=\"legend\"><h2>How the scores are computed</h2><pre>" + formulasHtml() +
           "</pre><p>Flags. Invalid, left out of the summaries unless --include-invalid is "
           "given: all answers yes; all answers no; false alarms at or above the threshold; a "
           "count above 20 (no indices then). Warnings: stored scores that differ from the "
           "counts (counted; the table shows the recomputed score with *, the stored one on "
           "pointing at it); a line that held more than one result (left out of the summaries "
           "until checked, unless --include-joined is given). &#8224; marks the d&#8242; of "
           "answers all alike; &#8211; marks an index whose formula divides by zero for "
           "those counts (the CSV leaves it empty)."
           "</p></section>";
}

} // namespace

// The parameter has been moved from by the time page_ is built, so the limit is read from
// options_; that works because options_ is declared before page_. A negative limit becomes 0,
// which keeps no rows; cast directly, -1 would turn into a huge number and lift the limit.
HtmlReport::HtmlReport(HtmlOptions options)
    : options_(std::move(options)), page_(static_cast<std::size_t>(std::max(options_.maxRows, 0))) {
}

// Reaches only the candidate table. The summaries are the caller's, who must add the record to the
// ClassReport as well, as toHtml() does.
void HtmlReport::add(const Record& record, bool counted) {
    page_.add(record, counted);
}

void HtmlReport::note(const Diagnostic& diagnostic) {
    // Made once for both branches and moved into just one of them; a diagnostic of another kind
    // leaves no trace on the page.
    SkippedLine line = skippedLineOf(diagnostic);
    if (diagnostic.kind == Diagnostic::Kind::Skipped) {
        page_.skipped(std::move(line));
    } else if (diagnostic.kind == Diagnostic::Kind::Joined) {
        page_.check(std::move(line));
    }
}

std::string HtmlReport::page(const ClassReport& summaries) const {
    // Works on a copy, so the options stay as they were and page() can be called again. A style or
    // legend set by the caller is overwritten here.
    PageInfo info = options_.page;
    info.baseStyle = std::string(style);
    info.legendHtml = legend();
    return page_.render(summaries, info);
}

std::string toHtml(std::span<const Record> records, const HtmlOptions& options,
                   ClassReport summaries) {
    // No diagnostics are passed in, so a page made this way has no lists of unread or joined
    // lines.
    HtmlReport report(options);
    for (const Record& r : records) {
        // The summaries are a parameter by value, so these additions stay local. They must be
        // complete before page() is called, since the heading and the class sections are read from
        // them.
        summaries.add(r);
        report.add(r, summaries.counts(r));
    }
    return report.page(summaries);
}

} // namespace quorvel::report
