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

// Collects results and problem lines while the input is read, then writes them out as one HTML
// page. Rows and lines are stored up to a limit while counters go on past it, so the page can say
// how much it leaves out. The summaries, charts and headings do not come from the stored rows:
// they are read from the ClassReport handed to render(). That report must therefore cover the same
// results, and render() comes last, after the final add(), skipped() or check(). The helpers
// return finished HTML pieces that render() and its sections join in a fixed order.
std::string listTitle(std::string_view list) {
    return list.empty() ? std::string("(no list name)") : std::string(list);
}

// The class name goes into the attribute as it is, so pass only fixed words such as "invalid" or
// "warning"; the label and title are escaped here, so pass them as plain text.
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

void ClassPage::add(const Record& record, bool counted) {
    // Counted before the limit is tested, so that candidateTable() can tell how many rows were
    // dropped.
    ++seen_;
    if (rows_.size() >= maxRows_) {
        return;
    }
    // The texts cut to what the table shows, so that a row takes little memory whatever the
    // line held.
    Row row{record, counted};
    // The pointers lead into the copy in row, so the caller's record keeps its full texts. The
    // file label is not cut, because rowsInGroups() matches it against the class labels. size()
    // counts bytes, so a name with multi-byte letters can reach shortened() with fewer than 60
    // characters.
    for (std::string* text :
         {&row.record.result.name, &row.record.result.listName, &row.record.language}) {
        if (text->size() > maxNameLength) {
            *text = shortened(*text, maxNameLength);
        }
    }
    rows_.push_back(std::move(row));
}

void ClassPage::skipped(SkippedLine line) {
    // As with the rows, the counter runs on after the list is full: with 130 such lines, 100 are
    // stored and linesSections() reports 30 more.
    ++skippedSeen_;
    if (skipped_.size() < maxLinesListed) {
        // An excerpt may be twice as long as a name, 120 against 60. The line was passed by value,
        // so it can be changed and moved without touching the caller's.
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

// Gives each stored row a pair of positions, class then list, and sorts by it. The pointers
// returned lead into rows_, so they hold only until the next add(), which may move the rows in
// memory.
std::vector<const ClassPage::Row*> ClassPage::rowsInGroups(const ClassReport& report) const {
    const auto& classes = report.classes();
    // Where a row's class and list first appeared; a list pooled with others comes last.
    const auto place = [&](const Record& r) {
        const auto c = std::find_if(classes.begin(), classes.end(),
                                    [&](const auto& g) { return g.label == r.file; });
        // A class the report does not know is placed after all known ones. Both returns must give
        // the same pair type, since the lambda's return type is deduced; hence the explicit
        // std::size_t.
        if (c == classes.end()) {
            return std::pair(classes.size(), std::size_t(0));
        }
        const auto l = std::find_if(c->lists.begin(), c->lists.end(),
                                    [&](const auto& g) { return g.list == r.result.listName; });
        // A list name that is not found yields the number of lists, one past the last: in the
        // second class with three lists the pair is (1, 3), which sorts behind (1, 0) to (1, 2)
        // but still before the next class.
        return std::pair(std::size_t(c - classes.begin()), std::size_t(l - c->lists.begin()));
    };
    std::vector<std::pair<std::pair<std::size_t, std::size_t>, const Row*>> placed;
    placed.reserve(rows_.size());
    for (const Row& row : rows_) {
        placed.emplace_back(place(row.record), &row);
    }
    // The sort has to be stable, and to compare the positions alone: rows of the same list then
    // stay in the order in which they were added.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Row*> ordered;
    ordered.reserve(placed.size());
    for (const auto& p : placed) {
        ordered.push_back(p.second);
    }
    return ordered;
}

namespace {

// The headings must follow the order of the cells that candidateRow() and indexCells() write. The
// table and its body are left open here; candidateTable() closes them.
constexpr std::string_view candidateHead =
    "<table class=\"candidates\"><thead><tr><th>#</th><th class=\"text\">Name</th>"
    "<th>1k</th><th>2k</th><th>3k</th><th>4k</th><th>5k</th><th>Err</th>"
    "<th class=\"text\">Profile</th><th>Raw</th><th>Adjusted</th>"
    "<th class=\"text\">95% range</th><th>h\u2212f</th><th>cfg</th><th>I<sub>SDT</sub></th>"
    "<th>\u0394m</th><th>% corr.</th><th>A\u2032</th><th>d\u2032</th>"
    "<th class=\"text\">Flags</th><th>Line</th></tr></thead><tbody>";
constexpr int candidateColumns = 21;

// The heading row of a class and list within the table.
std::string groupRow(const Record& r) {
    return "<tr class=\"group\"><th colspan=\"" + std::to_string(candidateColumns) +
           "\" class=\"text\">" + escapeHtml(r.file) + " \u00B7 " +
           escapeHtml(listTitle(r.result.listName)) + "</th></tr>";
}

// A score recomputed from the counts; a mark where the stored one differs.
std::string scoreCell(long long recomputed, long long stored) {
    // With 4150 recomputed and 4200 stored, the cell shows 4150* and gives 4200 on pointing at it.
    if (recomputed == stored) {
        return "<td>" + std::to_string(recomputed) + "</td>";
    }
    return "<td><span class=\"differs\" title=\"stored: " + std::to_string(stored) + "\">" +
           std::to_string(recomputed) + "*</span></td>";
}

// The vocabulary interval and the indices, from "95% range" to d'.
std::string indexCells(const Record& r) {
    const auto& ix = r.indices;
    const ExtraIndices& extra = r.extra;
    // Without an interval the cell is still written, only empty, so that the later cells stay
    // under their headings.
    std::string html = "<td class=\"text nowrap\">" +
                       (extra.interval ? formatFixed(extra.interval->words.low, 0) + "\u2013" +
                                             formatFixed(extra.interval->words.high, 0)
                                       : std::string()) +
                       "</td>";
    // Two kinds of gap are kept apart: a result without indices gets empty cells, while a single
    // index that has no value gets the dash of indexCell().
    if (ix) {
        html += "<td>" + formatFixed(ix->hMinusF, 2) + "</td>" + indexCell(ix->cfg) +
                indexCell(extra.isdt) + indexCell(extra.deltaM);
    } else {
        html += "<td></td><td></td><td></td><td></td>";
    }
    // The share is stored as a fraction, so 0.75 is shown as 75. It is tested apart from the
    // indices because it is an optional value of its own.
    html += "<td>" + (extra.percentCorrect ? formatFixed(*extra.percentCorrect * 100.0, 0) : "") +
            "</td>";
    if (!ix) {
        return html + "<td></td><td></td>";
    }
    // When every answer is alike, d′ is still printed but with a dagger and an explanation on
    // pointing at it; the legend of the page explains the same sign.
    const bool edge = r.flags.allYes || r.flags.allNo;
    return html + "<td>" + formatFixed(ix->aPrime, 2) + "</td><td>" +
           (edge ? "<span class=\"differs\" title=\"d\u2032 of every answer alike: "
                   "an artefact of the correction, not a measure\">" +
                       formatFixed(ix->dPrime, 2) + "\u2020</span>"
                 : formatFixed(ix->dPrime, 2)) +
           "</td>";
}

// The badges of a result's flags, and one when it is left out of the summaries.
std::string flagBadges(const Record& r, bool counted, int maxFalseAlarms) {
    // The flags are tested independently, so one result can carry several badges.
    const Flags& marks = r.flags;
    std::string flags;
    if (marks.allYes) {
        flags += badge("invalid", "all yes", "every answer was yes");
    }
    if (marks.allNo) {
        flags += badge("invalid", "all no", "every answer was no");
    }
    // The label names the threshold and the title the actual count: with a threshold of 5 and 8
    // false alarms, the label says ≥ 5 and the title says yes to 8. The flag is already set in the
    // record; maxFalseAlarms only supplies the number shown, so it must be the threshold the flag
    // was set with.
    if (marks.manyFalseAlarms) {
        flags += badge("invalid", "false alarms \u2265 " + std::to_string(maxFalseAlarms),
                       "yes to " + std::to_string(r.result.counts[0]) + " of the " +
                           std::to_string(controlItems) + " control items");
    }
    if (marks.countOutOfRange) {
        flags += badge("invalid", "count above " + std::to_string(itemsPerBand),
                       "a band holds more than " + std::to_string(itemsPerBand) +
                           " yes answers; no indices");
    }
    if (marks.scoresDiffer) {
        flags += badge("warning", "stored scores differ",
                       "stored " + std::to_string(r.result.storedRaw) + " and " +
                           std::to_string(r.result.storedAdjusted));
    }
    if (marks.joined) {
        flags += badge("warning", "joined line", "read from a line that held more than one result");
    }
    // Taken from the caller and not derived from the flags, since an invalid result may be counted
    // when the run includes such results.
    if (!counted) {
        flags += badge("invalid", "left out", "not in the summaries");
    }
    return flags;
}

// One candidate: number, name, counts, profile, scores, indices, flags and line.
std::string candidateRow(const Record& r, bool counted, int number, int maxFalseAlarms) {
    std::string html = r.standing == Standing::Invalid   ? "<tr class=\"invalid\">"
                       : r.standing == Standing::Warning ? "<tr class=\"warning\">"
                                                         : "<tr>";
    html += "<td>" + std::to_string(number) + "</td><td class=\"text name\">" +
            escapeHtml(r.result.name) + "</td>";
    // The false alarms are stored at index 0 but shown last, under Err, as in the table's head.
    for (const int level : {1, 2, 3, 4, 5, 0}) {
        html += "<td>" + std::to_string(r.result.counts[level]) + "</td>";
    }
    html += "<td class=\"text\">" + bandProfileSvg(r.result.counts) + "</td>";
    html += scoreCell(r.recomputed.raw, r.result.storedRaw);
    html += scoreCell(r.recomputed.adjusted, r.result.storedAdjusted);
    html += indexCells(r);
    return html + "<td class=\"text\">" + flagBadges(r, counted, maxFalseAlarms) + "</td><td>" +
           std::to_string(r.line) + "</td></tr>";
}

} // namespace

std::string ClassPage::candidateTable(const ClassReport& report, const PageInfo& info) const {
    std::string html(candidateHead);
    const Record* group = nullptr;
    int number = 0;
    for (const Row* row : rowsInGroups(report)) {
        const Record& r = row->record;
        // A heading is written whenever the class or list changes from the row before. This gives
        // one heading per group only because rowsInGroups() has put equal ones side by side. The
        // null test comes first, as there is no earlier row to compare with at the start.
        if (group == nullptr || r.file != group->file ||
            r.result.listName != group->result.listName) {
            html += groupRow(r);
            group = &r;
        }
        // The number runs on through all groups and does not start again at each heading.
        html += candidateRow(r, row->counted, ++number, info.maxFalseAlarms);
    }
    html += "</tbody></table>";
    // The rows dropped are the last to arrive, not the bottom of the sorted table. With 1200
    // results and a limit of 1000, the note says that 200 rows are left out.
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

std::string ClassPage::header(const ClassReport& report, const PageInfo& info) const {
    // The totals come from the report, so they also cover results whose rows were not kept.
    const GroupStats& all = report.all();
    std::string html = "<header><h1>" + escapeHtml(info.title) + "</h1><p class=\"meta\">";
    if (!info.written.empty()) {
        html += "Report written " + escapeHtml(info.written) + ". ";
    }
    html += countOf(static_cast<long long>(all.results), "result", "results") + " from " +
            countOf(static_cast<long long>(info.files.size()), "file", "files") + ". ";
    if (report.invalidIncluded()) {
        html += "Invalid results are included in the summaries. ";
    } else {
        // Unlike the sentences that follow, this one is written even when the number is zero, so
        // the reader sees which rule was applied.
        html += countOf(static_cast<long long>(report.invalidLeftOut()), "invalid result",
                        "invalid results") +
                " (every answer yes, every answer no, " + std::to_string(info.maxFalseAlarms) +
                " or more false alarms, a count above " + std::to_string(itemsPerBand) +
                ") left out of the summaries. ";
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
    // Uses the counter and not the size of the list, which stops at maxLinesListed.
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
    return html + "</header>\n";
}

namespace {

std::string languagesSection(const ClassReport& report) {
    if (report.languages().empty()) {
        return {};
    }
    return "<section class=\"languages\"><h2>Languages <span class=\"n\">both versions of a "
           "list pooled, all classes</span></h2>" +
           languageTableHtml(report.languages()) + "</section>\n";
}

// Per class, a section per list: its summary, its two charts and its reliability.
std::string classSections(const ClassReport& report) {
    // The label and list titles are escaped here, while the results of countsLine(), the charts
    // and the tables are inserted as they are, since they already are page text or markup.
    std::string html;
    for (const auto& c : report.classes()) {
        html += "<section class=\"class\"><h2 class=\"class\">" + escapeHtml(c.label) +
                " <span class=\"n\">" + countsLine(c.stats, report.invalidIncluded()) +
                "</span></h2>";
        for (const auto& list : c.lists) {
            html += "<section class=\"list\"><h3>" + escapeHtml(listTitle(list.list)) +
                    " <span class=\"n\">" + countsLine(list.stats, report.invalidIncluded()) +
                    "</span></h3>";
            // The row holds the summary table and both figures side by side; it is closed before
            // the reliability line, which thus stands beneath them.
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
    return html;
}

} // namespace

std::string ClassPage::render(const ClassReport& report, const PageInfo& info) const {
    // Only the title is escaped. The style, the extra sections and the legend in PageInfo are
    // inserted unchanged, so whoever fills them must supply finished CSS or HTML.
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>" +
                       escapeHtml(info.title) + "</title>\n<style>" + info.baseStyle +
                       std::string(classStyle()) + "</style>\n</head>\n<body>\n";
    // The order of the parts is relied on by their wording: the heading says that unread lines are
    // listed below, and the joined lines and the candidate table refer to the summaries above.
    html += header(report, info);
    // Nothing may come between this section and the first class: the print style starts each class
    // on a new page except one that directly follows the languages.
    html += languagesSection(report);
    html += classSections(report);
    html += linesSections(report, info);
    html += "<section><h2>All candidates</h2>" + candidateTable(report, info) + "</section>\n";
    html += info.extraSections;
    html += std::string(indexGuideHtml()) + "\n" + info.legendHtml + "\n</body>\n</html>\n";
    return html;
}

} // namespace quorvel::report
