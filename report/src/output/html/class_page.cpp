// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/html/class_page.h"

#include "output/html/class_html.h"
#include "output/html/html.h"
#include "stats/indices.h"
#include "text/encoding.h"
#include "text/format.h"
#include "text/html_escape.h"

#include <algorithm>

namespace quorvel::report {

namespace {

std::string listTitle(std::string_view list) {
    return list.empty() ? std::string("(no list name)") : std::string(list);
}

std::string badge(std::string_view cls, std::string_view label, std::string_view title) {
    return "<span class=\"badge " + std::string(cls) + "\" title=\"" + escapeHtml(title) + "\">" +
           escapeHtml(label) + "</span>";
}

// An index with two decimals, or a dash where its formula divides by zero for these counts
// (the key to the formulas says so).
std::string indexCell(const std::optional<double>& value) {
    return "<td>" + (value ? formatFixed(*value, 2) : std::string("\u2013")) + "</td>";
}

} // namespace

void ClassPage::add(const ClassResult& r, bool counted) {
    ++seen_;
    if (rows_.size() >= maxRows_) {
        return;
    }
    Row row;
    row.classLabel = std::string(r.classLabel);
    row.name = shortened(r.name, maxNameLength);
    row.list = shortened(r.list, maxNameLength);
    row.line = r.line;
    row.counts = r.counts;
    row.storedRaw = r.storedRaw;
    row.storedAdjusted = r.storedAdjusted;
    row.marks = r.marks;
    row.counted = counted;
    row.order = seen_;
    rows_.push_back(std::move(row));
}

void ClassPage::skipped(SkippedLine line) {
    ++skippedSeen_;
    if (skipped_.size() < maxLinesListed) {
        line.excerpt = shortened(line.excerpt, 2 * maxNameLength);
        skipped_.push_back(std::move(line));
    }
}

void ClassPage::check(SkippedLine line) {
    ++checksSeen_;
    if (checks_.size() < maxLinesListed) {
        line.excerpt = shortened(line.excerpt, 2 * maxNameLength);
        checks_.push_back(std::move(line));
    }
}

std::string ClassPage::candidateTable(const ClassReport& report, const PageInfo& info) const {
    // Grouped by class, then by list, each in the order it first appeared.
    const auto classIndex = [&](const std::string& label) {
        const auto& classes = report.classes();
        const auto found = std::find_if(classes.begin(), classes.end(),
                                        [&](const auto& c) { return c.label == label; });
        return std::size_t(found - classes.begin());
    };
    const auto listIndex = [&](const std::string& label, const std::string& list) {
        const auto c = classIndex(label);
        if (c >= report.classes().size()) {
            return std::size_t(0);
        }
        const auto& lists = report.classes()[c].lists;
        const auto found =
            std::find_if(lists.begin(), lists.end(), [&](const auto& l) { return l.list == list; });
        return std::size_t(found - lists.begin());
    };
    std::vector<const Row*> ordered;
    ordered.reserve(rows_.size());
    for (const Row& row : rows_) {
        ordered.push_back(&row);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [&](const Row* a, const Row* b) {
        const auto ka =
            std::make_pair(classIndex(a->classLabel), listIndex(a->classLabel, a->list));
        const auto kb =
            std::make_pair(classIndex(b->classLabel), listIndex(b->classLabel, b->list));
        return ka < kb;
    });

    constexpr int columns = 20;
    std::string html =
        "<table class=\"candidates\"><thead><tr><th>#</th><th class=\"text\">Name</th>"
        "<th>1k</th><th>2k</th><th>3k</th><th>4k</th><th>5k</th><th>Err</th>"
        "<th class=\"text\">Profile</th><th>Raw</th><th>Adjusted</th>"
        "<th class=\"text\">95% range</th><th>h\u2212f</th><th>cfg</th><th>I<sub>SDT</sub></th>"
        "<th>\u0394m</th><th>% corr.</th><th>A\u2032</th><th>d\u2032</th>"
        "<th class=\"text\">Flags</th><th>Line</th></tr></thead><tbody>";
    std::string currentClass;
    std::string currentList;
    bool first = true;
    int number = 0;
    for (const Row* r : ordered) {
        if (first || r->classLabel != currentClass || r->list != currentList) {
            html += "<tr class=\"group\"><th colspan=\"" + std::to_string(columns + 1) +
                    "\" class=\"text\">" + escapeHtml(r->classLabel) + " \u00B7 " +
                    escapeHtml(listTitle(r->list)) + "</th></tr>";
            currentClass = r->classLabel;
            currentList = r->list;
            first = false;
        }
        ++number;
        const Standing s = standing(r->marks);
        html += s == Standing::Invalid   ? "<tr class=\"invalid\">"
                : s == Standing::Warning ? "<tr class=\"warning\">"
                                         : "<tr>";
        html += "<td>" + std::to_string(number) + "</td><td class=\"text name\">" +
                escapeHtml(r->name) + "</td>";
        for (const int level : {1, 2, 3, 4, 5, 0}) {
            html += "<td>" + std::to_string(r->counts[level]) + "</td>";
        }
        html += "<td class=\"text\">" + bandProfileSvg(r->counts) + "</td>";
        // The scores recomputed from the counts; a mark where the stored ones differ.
        const Scores scores = scoresOf(r->counts);
        const auto score = [](long long recomputed, long long stored) {
            if (recomputed == stored) {
                return "<td>" + std::to_string(recomputed) + "</td>";
            }
            return "<td><span class=\"differs\" title=\"stored: " + std::to_string(stored) + "\">" +
                   std::to_string(recomputed) + "*</span></td>";
        };
        html += score(scores.raw, r->storedRaw);
        html += score(scores.adjusted, r->storedAdjusted);
        const auto ix = computeIndices(r->counts);
        const ExtraIndices extra = computeExtraIndices(r->counts);
        html += "<td class=\"text nowrap\">" +
                (extra.interval ? formatFixed(extra.interval->words.low, 0) + "\u2013" +
                                      formatFixed(extra.interval->words.high, 0)
                                : std::string()) +
                "</td>";
        if (ix) {
            html += "<td>" + formatFixed(ix->hMinusF, 2) + "</td>" + indexCell(ix->cfg) +
                    indexCell(extra.isdt) + indexCell(extra.deltaM);
        } else {
            html += "<td></td><td></td><td></td><td></td>";
        }
        html += "<td>" +
                (extra.percentCorrect ? formatFixed(*extra.percentCorrect * 100.0, 0) : "") +
                "</td>";
        if (ix) {
            const bool edge = r->marks.allYes || r->marks.allNo;
            html += "<td>" + formatFixed(ix->aPrime, 2) + "</td><td>" +
                    (edge ? "<span class=\"differs\" title=\"d\u2032 of every answer alike: "
                            "an artefact of the correction, not a measure\">" +
                                formatFixed(ix->dPrime, 2) + "\u2020</span>"
                          : formatFixed(ix->dPrime, 2)) +
                    "</td>";
        } else {
            html += "<td></td><td></td>";
        }
        std::string flags;
        if (r->marks.allYes) {
            flags += badge("invalid", "all yes", "every answer was yes");
        }
        if (r->marks.allNo) {
            flags += badge("invalid", "all no", "every answer was no");
        }
        if (r->marks.manyFalseAlarms) {
            flags += badge("invalid", "false alarms \u2265 " + std::to_string(info.maxFalseAlarms),
                           "yes to " + std::to_string(r->counts[0]) + " of the 20 control items");
        }
        if (r->marks.countOutOfRange) {
            flags += badge("invalid", "count above 20",
                           "a band holds more than 20 yes answers; no indices");
        }
        if (r->marks.scoresDiffer) {
            flags += badge("warning", "stored scores differ",
                           "stored " + std::to_string(r->storedRaw) + " and " +
                               std::to_string(r->storedAdjusted));
        }
        if (r->marks.joined) {
            flags +=
                badge("warning", "joined line", "read from a line that held more than one result");
        }
        if (!r->counted) {
            flags += badge("invalid", "left out", "not in the summaries");
        }
        html +=
            "<td class=\"text\">" + flags + "</td><td>" + std::to_string(r->line) + "</td></tr>";
    }
    html += "</tbody></table>";
    if (seen_ > rows_.size()) {
        const std::size_t left = seen_ - rows_.size();
        html += "<p class=\"more\">The first " + std::to_string(rows_.size()) + " of " +
                std::to_string(seen_) + " results are shown; " + std::to_string(left) +
                (left == 1 ? " row is" : " rows are") +
                " left out of this page (--max-rows sets how many are shown; the CSV table "
                "holds them all). The summaries above cover every result.</p>";
    }
    return html;
}

std::string ClassPage::render(const ClassReport& report, const PageInfo& info) const {
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>" +
                       escapeHtml(info.title) + "</title>\n<style>" + info.baseStyle +
                       std::string(classStyle()) + "</style>\n</head>\n<body>\n";

    const GroupStats& all = report.all();
    html += "<header><h1>" + escapeHtml(info.title) + "</h1><p class=\"meta\">";
    if (!info.written.empty()) {
        html += "Report written " + escapeHtml(info.written) + ". ";
    }
    html += countOf(static_cast<long long>(all.results), "result", "results") + " from " +
            countOf(static_cast<long long>(info.files.size()), "file", "files") + ". ";
    if (report.invalidIncluded()) {
        html += "Invalid results are included in the summaries. ";
    } else {
        html += countOf(static_cast<long long>(report.invalidLeftOut()), "invalid result",
                        "invalid results") +
                " (every answer yes, every answer no, " + std::to_string(info.maxFalseAlarms) +
                " or more false alarms, a count above 20) left out of the summaries. ";
    }
    if (report.joinedLeftOut() > 0) {
        html += countOf(static_cast<long long>(report.joinedLeftOut()), "result", "results") +
                " from lines that held more than one left out of the summaries (see Lines to "
                "check). ";
    }
    if (all.warnings > 0) {
        html += countOf(static_cast<long long>(all.warnings), "result", "results") +
                " with a warning, counted. ";
    }
    if (skippedSeen_ > 0) {
        html += countOf(static_cast<long long>(skippedSeen_), "line", "lines") +
                " could not be read (listed below). ";
    }
    if (info.pseudonymised) {
        html += "Names are pseudonyms. ";
    }
    html += "</p>";
    if (!info.files.empty()) {
        html += "<ul class=\"files meta\">";
        for (const InputFile& f : info.files) {
            html +=
                "<li>" + escapeHtml(f.label) +
                (f.modified.empty() ? std::string() : ", last changed " + escapeHtml(f.modified)) +
                "</li>";
        }
        html += "</ul>";
    }
    html += "</header>\n";

    if (!report.languages().empty()) {
        std::vector<LanguageRow> rows;
        for (const auto& lang : report.languages()) {
            rows.push_back({lang.language, lang.lists, &lang.stats});
        }
        html += "<section class=\"languages\"><h2>Languages <span class=\"n\">both versions of a "
                "list pooled, all classes</span></h2>" +
                languageTableHtml(rows) + "</section>\n";
    }

    for (const auto& c : report.classes()) {
        html += "<section class=\"class\"><h2 class=\"class\">" + escapeHtml(c.label) +
                " <span class=\"n\">" + countsLine(c.stats, report.invalidIncluded()) +
                "</span></h2>";
        for (const auto& list : c.lists) {
            html += "<section class=\"list\"><h3>" + escapeHtml(listTitle(list.list)) +
                    " <span class=\"n\">" + countsLine(list.stats, report.invalidIncluded()) +
                    "</span></h3>";
            html += "<div class=\"row\">" + summaryTableHtml(list.stats);
            html += "<figure>" + histogramSvg(list.stats) +
                    "<figcaption>Adjusted scores, in steps of 250</figcaption></figure>";
            html += "<figure>" + bandMeansSvg(list.stats) +
                    "<figcaption>Mean share of yes per band (1k&#8211;5k) and false-alarm rate "
                    "(Err)</figcaption></figure>";
            html += "</div>" + reliabilityLine(list.stats) + "</section>\n";
        }
        html += "</section>\n";
    }

    html += linesSections(report, info);
    html += "<section><h2>All candidates</h2>" + candidateTable(report, info) + "</section>\n";
    html += info.extraSections;
    html += std::string(indexGuideHtml()) + "\n" + info.legendHtml + "\n</body>\n</html>\n";
    return html;
}

} // namespace quorvel::report
