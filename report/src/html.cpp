#include "quorvel/report/html.h"

#include "quorvel/report/format.h"
#include "quorvel/report/formulas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace quorvel::report {

namespace {

constexpr int histogramBin = GroupStats::histogramBin;
constexpr int histogramBins = GroupStats::histogramBins;
constexpr int histogramTop = histogramBin * histogramBins;
constexpr std::string_view otherLists = "(other lists)";
constexpr std::size_t maxFilesNamed = 20;

constexpr std::string_view style = R"css(
:root { --band: #3b6ea8; --err: #d9822b; --line: #c9ced6; --soft: #f3f5f8; --flag: #fff1dc; }
* { box-sizing: border-box; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { font-family: "DejaVu Sans", "Segoe UI", Arial, sans-serif; color: #1d2430; margin: 24px auto;
       max-width: 1120px; padding: 0 16px; font-size: 14px; line-height: 1.35; }
h1 { font-size: 24px; margin: 0 0 4px; }
h2 { font-size: 18px; margin: 0 0 8px; border-bottom: 2px solid var(--band); padding-bottom: 3px; }
h2 .n { font-weight: normal; color: #5a6472; font-size: 14px; }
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
table.items { font-size: 12.5px; margin-bottom: 10px; }
table.items tr.flagged td { background: var(--flag); }
h3 { font-size: 15px; margin: 10px 0 6px; }
table.candidates tr.flagged td { background: var(--flag); }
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
@page { size: A4; margin: 12mm; }
@media print {
  body { margin: 0; max-width: none; padding: 0; font-size: 10pt; }
  section.list { break-inside: avoid; }
  .list .row { display: grid; grid-template-columns: auto auto; justify-content: start; }
  .list .row table.summary { grid-column: 1 / -1; justify-self: start; }
  table.candidates { font-size: 7.5pt; }
  table.candidates th, table.candidates td { padding: 2px 3px; }
  .badge { font-size: 7pt; white-space: normal; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  .legend { break-inside: avoid; }
}
)css";

std::string fixed(double value, int decimals) {
    return formatFixed(value, decimals);
}

std::string attribute(std::string_view text) {
    return escapeHtml(text);
}

struct Chart {
    int width;
    int height;
    int left = 40;
    int right = 18;
    int top = 16;
    int bottom = 28;

    [[nodiscard]] int plotWidth() const { return width - left - right; }
    [[nodiscard]] int plotHeight() const { return height - top - bottom; }
    [[nodiscard]] double y(double fraction) const { return top + plotHeight() * (1.0 - fraction); }
};

std::string svgOpen(const Chart& chart, std::string_view label) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(chart.width) +
           "\" height=\"" + std::to_string(chart.height) + "\" viewBox=\"0 0 " +
           std::to_string(chart.width) + " " + std::to_string(chart.height) +
           "\" role=\"img\" aria-label=\"" + attribute(label) + "\">";
}

std::string line(double x1, double y1, double x2, double y2, std::string_view cls) {
    return "<line class=\"" + std::string(cls) + "\" x1=\"" + fixed(x1, 1) + "\" y1=\"" +
           fixed(y1, 1) + "\" x2=\"" + fixed(x2, 1) + "\" y2=\"" + fixed(y2, 1) + "\"/>";
}

std::string text(double x, double y, std::string_view anchor, std::string_view content) {
    return "<text x=\"" + fixed(x, 1) + "\" y=\"" + fixed(y, 1) + "\" text-anchor=\"" +
           std::string(anchor) + "\">" + escapeHtml(content) + "</text>";
}

std::string rect(double x, double y, double w, double h, std::string_view cls,
                 std::string_view title) {
    return "<rect class=\"" + std::string(cls) + "\" x=\"" + fixed(x, 1) + "\" y=\"" + fixed(y, 1) +
           "\" width=\"" + fixed(w, 1) + "\" height=\"" + fixed(h, 1) + "\"><title>" +
           escapeHtml(title) + "</title></rect>";
}

std::string histogram(const GroupStats& stats) {
    const auto& bins = stats.histogram;
    const int most = std::max(1, *std::max_element(bins.begin(), bins.end()));
    const int step = most <= 5 ? 1 : (most <= 10 ? 2 : (most + 4) / 5);
    const int top = (most + step - 1) / step * step;

    const Chart chart{360, 180};
    std::string svg = svgOpen(chart, "Histogram of adjusted scores");
    for (int tick = 0; tick <= top; tick += step) {
        const double y = chart.y(static_cast<double>(tick) / top);
        svg += line(chart.left, y, chart.left + chart.plotWidth(), y, "grid");
        svg += text(chart.left - 5, y + 4, "end", std::to_string(tick));
    }
    const double binWidth = static_cast<double>(chart.plotWidth()) / histogramBins;
    for (int i = 0; i < histogramBins; ++i) {
        if (bins[i] == 0) {
            continue;
        }
        const double y = chart.y(static_cast<double>(bins[i]) / top);
        const int from = i * histogramBin;
        const int to = i == histogramBins - 1 ? histogramTop : from + histogramBin - 50;
        svg += rect(chart.left + i * binWidth + 1, y, binWidth - 2, chart.y(0) - y, "band",
                    std::to_string(from) + "\u2013" + std::to_string(to) + ": " +
                        std::to_string(bins[i]));
    }
    const double base = chart.y(0);
    svg += line(chart.left, base, chart.left + chart.plotWidth(), base, "axis");
    for (int score = 0; score <= histogramTop; score += 1000) {
        const double x = chart.left + chart.plotWidth() * score / double(histogramTop);
        svg += line(x, base, x, base + 4, "axis");
        svg += text(x, base + 16, "middle", std::to_string(score));
    }
    svg += "</svg>";
    return svg;
}

std::string profile(const GroupStats& stats) {
    const std::array<double, 6>& sums = stats.shareSums;
    const int n = stats.profiled;
    const Chart chart{260, 180};
    std::string svg = svgOpen(chart, "Mean share of yes answers per band and false-alarm rate");
    for (int pct = 0; pct <= 100; pct += 25) {
        const double y = chart.y(pct / 100.0);
        svg += line(chart.left, y, chart.left + chart.plotWidth(), y, "grid");
        svg += text(chart.left - 5, y + 4, "end", std::to_string(pct) + "%");
    }
    // Five bands, a gap, then the control band.
    const double slot = chart.plotWidth() / 6.6;
    const std::array<std::string_view, 6> labels = {"Err", "1k", "2k", "3k", "4k", "5k"};
    for (int i = 0; i < 6; ++i) {
        const int level = i < 5 ? i + 1 : 0;
        const double x = chart.left + slot * (i < 5 ? i : 5.6) + slot * 0.15;
        const double mean = n > 0 ? sums[level] / n : 0.0;
        const double y = chart.y(mean);
        const std::string percent = fixed(mean * 100.0, 0) + "%";
        svg += rect(x, y, slot * 0.7, chart.y(0) - y, level == 0 ? "err" : "band",
                    std::string(labels[level]) + ": " + percent);
        if (n > 0) {
            svg += text(x + slot * 0.35, y - 4, "middle", percent);
        }
        svg += text(x + slot * 0.35, chart.y(0) + 16, "middle", labels[level]);
    }
    svg += line(chart.left, chart.y(0), chart.left + chart.plotWidth(), chart.y(0), "axis");
    svg += "</svg>";
    return svg;
}

struct Measure {
    std::string_view label;
    int decimals;
    RunningSummary GroupStats::*values;
};

std::string summaryTable(const GroupStats& stats) {
    constexpr std::array<Measure, 6> measures = {
        Measure{"Raw score", 0, &GroupStats::raw},
        Measure{"Adjusted score", 0, &GroupStats::adjusted},
        Measure{"h \u2212 f", 3, &GroupStats::hMinusF},
        Measure{"cfg", 3, &GroupStats::cfg},
        Measure{"A\u2032", 3, &GroupStats::aPrime},
        Measure{"d\u2032", 2, &GroupStats::dPrime},
    };
    std::string html = "<table class=\"summary\"><thead><tr><th class=\"text\">Score</th><th>n</th>"
                       "<th>Mean</th><th>SD</th><th>Min</th><th>Max</th></tr></thead><tbody>";
    for (const Measure& m : measures) {
        const Summary s = (stats.*m.values).summary();
        html += "<tr><td>" + escapeHtml(m.label) + "</td><td>" + std::to_string(s.count) + "</td>";
        if (s.count > 0) {
            html += "<td>" + fixed(s.mean, m.decimals) + "</td><td>" +
                    (s.count > 1 ? fixed(s.sd, m.decimals) : std::string("\u2013")) + "</td><td>" +
                    fixed(s.min, m.decimals) + "</td><td>" + fixed(s.max, m.decimals) + "</td>";
        } else {
            html += "<td></td><td></td><td></td><td></td>";
        }
        html += "</tr>";
    }
    html += "</tbody></table>";
    return html;
}

std::string badges(const Record& r, int maxFalseAlarms) {
    std::string html;
    const auto badge = [&html](std::string_view label, std::string_view title) {
        html += "<span class=\"badge\" title=\"" + attribute(title) + "\">" + escapeHtml(label) +
                "</span>";
    };
    if (r.flags.allYes) {
        badge("all yes", "every answer was yes");
    }
    if (r.flags.allNo) {
        badge("all no", "every answer was no");
    }
    if (r.flags.manyFalseAlarms) {
        badge("false alarms \u2265 " + std::to_string(maxFalseAlarms),
              "yes to " + std::to_string(r.result.counts[0]) + " of the 20 control items");
    }
    if (r.flags.scoresDiffer) {
        badge("scores differ", "the counts give " + std::to_string(r.recomputed.raw) + " and " +
                                   std::to_string(r.recomputed.adjusted));
    }
    if (r.flags.countOutOfRange) {
        badge("count above 20", "a band holds more than 20 yes answers; no indices");
    }
    if (r.flags.joined) {
        badge("joined line", "read from a line that held more than one result");
    }
    return html;
}

std::string candidateTable(const std::vector<Record>& records, int maxFalseAlarms) {
    std::string html =
        "<table class=\"candidates\"><thead><tr><th>#</th><th class=\"text\">Name</th>"
        "<th class=\"text\">List</th>"
        "<th>1k</th><th>2k</th><th>3k</th><th>4k</th><th>5k</th><th>Err</th>"
        "<th>Raw</th><th>Adjusted</th><th>h\u2212f</th><th>cfg</th><th>A\u2032</th>"
        "<th>d\u2032</th><th class=\"text\">Flags</th><th class=\"text\">Line</th></tr>"
        "</thead><tbody>";
    int number = 0;
    for (const Record& r : records) {
        ++number;
        html += r.flags.any() ? "<tr class=\"flagged\">" : "<tr>";
        html += "<td>" + std::to_string(number) + "</td>";
        html += "<td class=\"text\">" + escapeHtml(r.result.name) + "</td>";
        html += "<td class=\"text nowrap\">" + escapeHtml(r.result.listName) + "</td>";
        for (const int level : {1, 2, 3, 4, 5, 0}) {
            html += "<td>" + std::to_string(r.result.counts[level]) + "</td>";
        }
        html += "<td>" + std::to_string(r.result.storedRaw) + "</td>";
        html += "<td>" + std::to_string(r.result.storedAdjusted) + "</td>";
        if (r.indices) {
            html += "<td>" + fixed(r.indices->hMinusF, 2) + "</td>";
            html += "<td>" + formatFixed(r.indices->cfg, 3) + "</td>";
            html += "<td>" + fixed(r.indices->aPrime, 3) + "</td>";
            html += "<td>" + fixed(r.indices->dPrime, 2) + "</td>";
        } else {
            html += "<td></td><td></td><td></td><td></td>";
        }
        html += "<td class=\"text\">" + badges(r, maxFalseAlarms) + "</td>";
        const std::size_t slash = r.file.find_last_of("/\\");
        const std::string shortName =
            slash == std::string::npos ? r.file : r.file.substr(slash + 1);
        html += "<td class=\"text source\" title=\"" + attribute(r.file) + "\">" +
                escapeHtml(shortName) + ":" + std::to_string(r.line) + "</td></tr>";
    }
    html += "</tbody></table>";
    return html;
}

std::string legend() {
    return "<section class=\"legend\"><h2>How the scores are computed</h2><pre>" +
           escapeHtml(formulas) +
           "</pre><p>Flags: all answers yes; all answers no; false alarms at or above the "
           "threshold; stored scores that differ from the counts; a count above 20 (no indices "
           "then); a line that held more than one result.</p></section>";
}

} // namespace

std::string escapeHtml(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto c = static_cast<unsigned char>(input[i]);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            if ((c < 0x20 && c != '\t') || c == 0x7F) {
                out += "\uFFFD";
            } else if (c == 0xC2 && i + 1 < input.size() &&
                       static_cast<unsigned char>(input[i + 1]) >= 0x80 &&
                       static_cast<unsigned char>(input[i + 1]) <= 0x9F) {
                out += "\uFFFD"; // a C1 control character
                ++i;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

HtmlReport::HtmlReport(HtmlOptions options) : options_(std::move(options)) {
    skippedLines_ = options_.skippedLines;
}

void HtmlReport::add(const Record& record) {
    ++results_;
    if (record.flags.any()) {
        ++flagged_;
    }
    if (record.flags.joined) {
        ++joined_;
    }
    if (rows_.size() < static_cast<std::size_t>(std::max(options_.maxRows, 0))) {
        Record row = record;
        row.result.name = shortened(row.result.name, maxNameLength);
        row.result.listName = shortened(row.result.listName, maxNameLength);
        rows_.push_back(std::move(row));
    }
    if (record.flags.joined && !options_.summarizeJoined) {
        return;
    }
    lists_[listFor(record.result.listName)].stats.add(record.result.counts, true, Standing::Clean);
}

std::size_t HtmlReport::listFor(const std::string& name) {
    if (const auto found = listIndex_.find(name); found != listIndex_.end()) {
        return found->second;
    }
    if (lists_.size() + 1 < maxLists) {
        lists_.push_back({shortened(name, maxNameLength), {}});
        listIndex_.emplace(name, lists_.size() - 1);
        return lists_.size() - 1;
    }
    if (!otherLists_) {
        lists_.push_back({std::string(otherLists), {}});
        otherLists_ = lists_.size() - 1;
    }
    return *otherLists_;
}

void HtmlReport::note(const Diagnostic& diagnostic) {
    if (diagnostic.kind != Diagnostic::Kind::Joined) {
        return;
    }
    ++joinedLines_;
    if (checks_.size() < maxLinesToCheck) {
        checks_.push_back(
            {diagnostic.file, diagnostic.line, shortened(diagnostic.excerpt, 2 * maxNameLength)});
    }
}

std::string HtmlReport::page() const {
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>" +
                       escapeHtml(options_.title) + "</title>\n<style>" + std::string(style) +
                       "</style>\n</head>\n<body>\n";
    html += "<header><h1>" + escapeHtml(options_.title) + "</h1><p class=\"meta\">";
    html += std::to_string(results_) + (results_ == 1 ? " result" : " results");
    const auto& files = options_.files;
    if (!files.empty()) {
        html += " from ";
        const std::size_t shown = std::min<std::size_t>(files.size(), maxFilesNamed);
        for (std::size_t i = 0; i < shown; ++i) {
            html += (i == 0 ? "" : ", ") + escapeHtml(shortened(files[i], 2 * maxNameLength));
        }
        if (files.size() > shown) {
            html += " and " + std::to_string(files.size() - shown) + " more files";
        }
    }
    html += ". " + std::to_string(flagged_) + " flagged";
    if (skippedLines_ > 0) {
        html += "; " + std::to_string(skippedLines_) + (skippedLines_ == 1 ? " line" : " lines") +
                " could not be read";
    }
    html += ". False-alarm threshold: " + std::to_string(options_.maxFalseAlarms) + " of 20. ";
    if (joined_ > 0 && !options_.summarizeJoined) {
        html += "Summaries include flagged results, except the " + std::to_string(joined_) +
                (joined_ == 1 ? " result" : " results") +
                " read from lines that held more than one (see Lines to check).";
    } else {
        html += "Summaries include flagged results.";
    }
    html += "</p></header>\n";

    for (const List& list : lists_) {
        const GroupStats& group = list.stats;
        html += "<section class=\"list\"><h2>" +
                escapeHtml(list.name.empty() ? std::string("(no list name)") : list.name) +
                " <span class=\"n\">" + std::to_string(group.results) +
                (group.results == 1 ? " candidate" : " candidates") + "</span></h2>";
        html += "<div class=\"row\">" + summaryTable(group);
        html += "<figure>" + histogram(group) +
                "<figcaption>Adjusted scores, in steps of 250</figcaption></figure>";
        html += "<figure>" + profile(group) +
                "<figcaption>Mean share of yes per band (1k&#8211;5k) and false-alarm rate "
                "(Err)</figcaption></figure>";
        html += "</div></section>\n";
    }

    if (joinedLines_ > 0) {
        html += "<section class=\"check\"><h2>Lines to check</h2><p>Each of these lines held "
                "more than one result, most likely because a line end was missing; a name that "
                "holds text shaped like a result reads the same way. Their results are "
                "flagged";
        html += options_.summarizeJoined ? "." : " and left out of the summaries above.";
        html += "</p><ul>";
        for (const Check& check : checks_) {
            html += "<li><span class=\"source\">" + escapeHtml(check.file) + ":" +
                    std::to_string(check.line) + "</span> <code>" + escapeHtml(check.excerpt) +
                    "</code></li>";
        }
        html += "</ul>";
        if (joinedLines_ > static_cast<long long>(checks_.size())) {
            html += "<p>" + std::to_string(joinedLines_ - static_cast<long long>(checks_.size())) +
                    " more lines like these are not listed; the CSV table flags their results.</p>";
        }
        html += "</section>\n";
    }

    html += "<section><h2>All candidates</h2>" + candidateTable(rows_, options_.maxFalseAlarms);
    if (results_ > static_cast<long long>(rows_.size())) {
        const long long left = results_ - static_cast<long long>(rows_.size());
        html += "<p class=\"more\">The first " + std::to_string(rows_.size()) + " of " +
                std::to_string(results_) + " results are shown; " + std::to_string(left) +
                (left == 1 ? " row is" : " rows are") +
                " left out of this page (--max-rows sets how many are shown; the CSV table "
                "holds them all).</p>";
    }
    html += "</section>\n";
    html += options_.itemSections;
    html += legend() + "\n</body>\n</html>\n";
    return html;
}

std::string toHtml(std::span<const Record> records, const HtmlOptions& options) {
    HtmlReport report(options);
    for (const Record& r : records) {
        report.add(r);
    }
    return report.page();
}

} // namespace quorvel::report
