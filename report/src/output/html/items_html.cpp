// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/html/items_html.h"

#include "text/format.h"
#include "text/html_escape.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

namespace quorvel::report {

namespace {

// Turns the analysis of single answers into finished HTML sections. itemsHtml() writes one section
// per word list, made up of reliability, median times, the ranked pseudowords and the table of
// items, and ends with a comparison of the tests against the result lines. The figures were worked
// out beforehand in ItemAnalysis; the code here chooses what to show, words it and marks rows that
// deserve a look. Only the comparison shows candidates' names, so it alone receives the
// pseudonymiser.
std::string bandName(std::size_t k) {
    // at() throws on an index without a label instead of reading past the end.
    return std::string(levelLabels.at(k));
}

// Takes a fraction, so 0.25 gives 25 %. The space is a character reference, so the result is
// markup and must not be escaped again.
std::string percent(double share) {
    return formatFixed(100 * share, 0) + "&#8239;%";
}

// Limits the rows of the comparison table, tests and result lines taken together.
constexpr std::size_t listedAtMost = 100;

// "12 of 14 tests agree with their result line; 1 differs from it; ...", as a paragraph.
std::string checkSummary(const ItemAnalysis& analysis, std::size_t differs, std::size_t missing) {
    const auto agree = std::count_if(analysis.checks.begin(), analysis.checks.end(), [](auto& c) {
        return c.outcome == ScoreCheck::Outcome::agrees;
    });
    std::string html = "<p>" + std::to_string(agree) + " of " +
                       std::to_string(analysis.checks.size()) +
                       " tests agree with their result line";
    if (differs > 0) {
        html +=
            "; " + std::to_string(differs) + (differs == 1 ? " differs" : " differ") + " from it";
    }
    if (missing > 0) {
        html += "; " + std::to_string(missing) + (missing == 1 ? " has" : " have") +
                " no result line in the data files read";
    }
    // These are result lines and not tests, so they are not part of the total named at the start
    // of the sentence.
    if (const auto without = analysis.withoutItems.size(); without > 0) {
        html += "; " + std::to_string(without) +
                (without == 1 ? " result line has" : " result lines have") +
                " no test in the item records";
    }
    return html + ".</p>\n";
}

// A test that disagrees with its result line, or has none.
std::string disagreeingTestRow(const ScoreCheck& check, const std::string& shownName) {
    // Decides both the reason and the place shown: check.result is read only when there is a
    // result line to point to. The name arrives already pseudonymised and escaped.
    const bool noLine = check.outcome == ScoreCheck::Outcome::noResultLine;
    return "<tr class=\"flagged\"><td class=\"text\">" + shownName + "</td><td class=\"text\">" +
           escapeHtml(check.test->list) + "</td><td class=\"text nowrap\">" +
           escapeHtml(check.test->finishedUtc) + "</td><td class=\"text\">" +
           escapeHtml(noLine ? "no result line of this name and list" : check.detail) +
           "</td><td class=\"text source\">" + escapeHtml(check.test->file) + ":" +
           std::to_string(check.test->line) +
           (noLine ? std::string()
                   : " / " + escapeHtml(check.result->file) + ":" +
                         std::to_string(check.result->line)) +
           "</td></tr>";
}

// A result line without a test.
std::string resultWithoutTestRow(const Record& record, const std::string& shownName) {
    // Has the same five cells as the row of a disagreeing test, with a dash for the finishing
    // time, because both kinds share one table.
    return "<tr class=\"flagged\"><td class=\"text\">" + shownName + "</td><td class=\"text\">" +
           escapeHtml(record.result.listName) +
           "</td><td class=\"text\">&ndash;</td><td class=\"text\">no item rows for this "
           "result line</td><td class=\"text source\">" +
           escapeHtml(record.file) + ":" + std::to_string(record.line) + "</td></tr>";
}

// The check of the item records against the result lines: how many agree, then each test and
// each result line that does not, with what disagrees and where.
std::string checkSection(const ItemAnalysis& analysis, const Pseudonymiser* pseudonymiser) {
    if (analysis.checks.empty() && analysis.withoutItems.empty()) {
        return {};
    }
    const auto count = [&](ScoreCheck::Outcome outcome) {
        return static_cast<std::size_t>(
            std::count_if(analysis.checks.begin(), analysis.checks.end(),
                          [&](const auto& c) { return c.outcome == outcome; }));
    };
    const std::size_t differs = count(ScoreCheck::Outcome::differs);
    const std::size_t missing = count(ScoreCheck::Outcome::noResultLine);
    std::string html = "<section class=\"items\"><h2>Item records against result lines</h2>" +
                       checkSummary(analysis, differs, missing);
    // When everything agrees, the summary sentence is enough and no empty table is written.
    if (differs + missing == 0 && analysis.withoutItems.empty()) {
        return html + "</section>\n";
    }
    // The pseudonym is made from the name as stored and escaped afterwards; the other way round, a
    // name with an ampersand would be looked up in its escaped form. Without a pseudonymiser the
    // name itself is shown.
    const auto shown = [&](const std::string& name) {
        return escapeHtml(pseudonymiser ? (*pseudonymiser)(name) : name);
    };
    html += "<table class=\"candidates\"><thead><tr><th class=\"text\">Name</th>"
            "<th class=\"text\">List</th><th class=\"text\">Finished (UTC)</th>"
            "<th class=\"text\">What disagrees</th><th class=\"text\">Where</th></tr></thead>"
            "<tbody>";
    std::size_t rows = 0;
    for (const auto& check : analysis.checks) {
        // The outcome is tested first, so a test that agrees does not raise the count. The count
        // goes on beyond the limit: 130 disagreeing tests and 20 lines without a test give 150, of
        // which the first 100, all tests, are shown and 50 are reported as more.
        if (check.outcome != ScoreCheck::Outcome::agrees && ++rows <= listedAtMost) {
            html += disagreeingTestRow(check, shown(check.test->name));
        }
    }
    for (const Record* record : analysis.withoutItems) {
        if (++rows <= listedAtMost) {
            html += resultWithoutTestRow(*record, shown(record->result.name));
        }
    }
    html += "</tbody></table>\n";
    if (rows > listedAtMost) {
        html += "<p class=\"note\">" + std::to_string(rows - listedAtMost) +
                " more are named on standard error.</p>\n";
    }
    return html + "</section>\n";
}

// The split-half reliability of a list's three scores, or why it is not given.
std::string reliabilityPart(const ListItems& list) {
    // The reason is given only when all three scores lack a value; if just some do, the table is
    // written and row() puts dashes in their cells.
    if (!list.rawReliability && !list.adjustedReliability && !list.rightReliability) {
        // Too few valid tests is checked first, so the remark about halves that do not vary
        // appears only when there were enough of them.
        if (list.validTests < minimumTestsForReliability) {
            return "<p>Reliability is given from " + std::to_string(minimumTestsForReliability) +
                   " valid tests on.</p>\n";
        }
        return "<p>Reliability: the scores of the halves do not vary.</p>\n";
    }
    std::string html = "<table class=\"summary\"><thead><tr><th class=\"text\">Split-half "
                       "reliability</th><th>Halves r</th><th>Reliability</th><th>SEM</th>"
                       "</tr></thead><tbody>";
    const auto row = [&](const char* what, const std::optional<SplitHalf>& r, const char* unit,
                         int decimals) {
        html += "<tr><td class=\"text\">" + std::string(what) + "</td>";
        if (r) {
            html += "<td>" + formatFixed(r->halfCorrelation, 2) + "</td><td><b>" +
                    formatFixed(r->reliability, 2) + "</b></td><td>" +
                    formatFixed(r->sem, decimals) + " " + unit + "</td>";
        } else {
            html += "<td>&ndash;</td><td>&ndash;</td><td>&ndash;</td>";
        }
        html += "</tr>";
    };
    // Word scores have their SEM in whole words; for the number of right answers, a much smaller
    // scale, one decimal is kept.
    row("Raw score", list.rawReliability, "words", 0);
    row("Adjusted score", list.adjustedReliability, "words", 0);
    row("Right answers (of 120)", list.rightReliability, "answers", 1);
    return html + "</tbody></table>\n<p class=\"note\">Odd against even sets of six, stepped "
                  "up with Spearman&ndash;Brown; the SEM is in the unit of its score.</p>\n";
}

// The median answering time per band.
std::string medianTimesPart(const ListItems& list) {
    std::string html = "<table class=\"summary\"><thead><tr><th class=\"text\">Median time</th>";
    // The pseudowords, index 0, come last as in the candidate table. The loop for the values must
    // use the same order, or times would stand under the wrong band.
    for (std::size_t k : {1u, 2u, 3u, 4u, 5u, 0u}) {
        html += "<th>" + bandName(k) + "</th>";
    }
    html += "</tr></thead><tbody><tr><td>ms</td>";
    for (std::size_t k : {1u, 2u, 3u, 4u, 5u, 0u}) {
        html += "<td>" + formatFixed(list.medianRtMs[k], 0) + "</td>";
    }
    return html + "</tr></tbody></table>\n";
}

// The pseudowords ranked by how surely candidates take them for words.
std::string pseudowordsPart(const ListItems& list) {
    std::string html =
        "<h3>Pseudowords most surely taken for words</h3>\n<p class=\"note\">Ranked by "
        "the lower end of the 95&#8239;% interval of the share of yes; only those "
        "answered at least " +
        std::to_string(minimumAnswersToRank) +
        " times are ranked.</p>\n"
        "<table class=\"items\"><thead><tr><th>#</th><th class=\"text\">Item</th>"
        "<th>Said yes</th><th>At "
        "least</th><th>Answers</th><th>Line</th><th>Slot</th></tr></thead>"
        "<tbody>";
    int rank = 0;
    // The order is taken over from the analysis; the rank is merely the position in it.
    for (const auto& stat : list.pseudowordsByFalseAlarm) {
        // Marks items that more than a third took for a word, without a division: 5 yes of 12 is
        // marked, as 15 > 12, while 4 of 12 is exactly a third and is not. The test uses the plain
        // share, not the lower end by which the list is ranked, so marked rows need not all stand
        // at the top.
        html += stat.yes * 3 > stat.answers ? "<tr class=\"flagged\">" : "<tr>";
        html += "<td>" + std::to_string(++rank) + "</td><td class=\"text\">" +
                escapeHtml(stat.item) + "</td><td>" + percent(stat.yesShare()) + "</td><td>" +
                percent(stat.yesShareLow()) + "</td><td>" + std::to_string(stat.answers) +
                "</td><td>" + std::to_string(stat.line) + "</td><td>" + std::to_string(stat.slot) +
                "</td></tr>";
    }
    return html + "</tbody></table>\n";
}

// Every item of the list, with its share of yes, item-rest correlation and median time.
std::string everyItemPart(const ListItems& list) {
    std::string html =
        "<h3>Every item</h3>\n"
        "<div class=\"item-columns\"><table class=\"items\"><thead><tr><th "
        "class=\"text\">Band</th>"
        "<th class=\"text\">Item</th><th>Said yes</th><th>Answers</th>"
        "<th title=\"item-rest correlation: right answers to the item against the rest of "
        "the test\">r<sub>ir</sub></th><th>Median "
        "ms</th><th>Line</th><th>Slot</th></tr></thead><tbody>";
    for (const auto& stat : list.items) {
        // The answer is built only to have its levelNumber() read the level; the other values are
        // fillers. If the level gives no number, the band column shows the mark itself.
        const auto k = ItemAnswer{0, 0, 0, stat.level, {}, false, 0}.levelNumber();
        // A negative correlation means that those who did better on the rest of the test tended to
        // get this item wrong. An item without a correlation, or with exactly 0, is not marked.
        const bool weak = stat.itemRest && *stat.itemRest < 0;
        html += weak ? "<tr class=\"flagged\">" : "<tr>";
        html += "<td class=\"text\">" +
                (k ? bandName(std::size_t(*k)) : "mark " + escapeHtml(stat.level)) +
                "</td><td class=\"text\">" + escapeHtml(stat.item) + "</td><td>" +
                percent(stat.yesShare()) + "</td><td>" + std::to_string(stat.answers) +
                "</td><td>" + formatFixed(stat.itemRest, 2) + "</td><td>" +
                formatFixed(stat.medianRtMs, 0) + "</td><td>" + std::to_string(stat.line) +
                "</td><td>" + std::to_string(stat.slot) + "</td></tr>";
    }
    return html + "</tbody></table></div>";
}

// The section of one word list.
std::string listSection(const ListItems& list) {
    std::string html = "<section class=\"items\"><h2>Items: " + escapeHtml(list.list) +
                       " <span class=\"n\">" + std::to_string(list.tests) +
                       (list.tests == 1 ? " test" : " tests") + "</span></h2>\n";
    // With 30 tests of which 28 are valid, the note speaks of 2 invalid tests. It stands before
    // the parts because it applies to all of them, while the heading counts every test.
    if (list.validTests < list.tests) {
        const int invalid = list.tests - list.validTests;
        html += "<p>" + std::to_string(invalid) +
                (invalid == 1 ? " invalid test is" : " invalid tests are") +
                " left out of every figure below (every answer yes or no, many false alarms, "
                "a count above " +
                std::to_string(itemsPerBand) + ").</p>\n";
    }
    html += reliabilityPart(list);
    html += medianTimesPart(list);
    html += pseudowordsPart(list);
    html += everyItemPart(list);
    return html + "</section>\n";
}

} // namespace

std::string itemsHtml(const ItemAnalysis& analysis, const Pseudonymiser* pseudonymiser) {
    std::string html;
    for (const auto& list : analysis.lists) {
        html += listSection(list);
    }
    // The comparison is an empty string when there is nothing to compare, so an analysis without
    // lists, checks or unmatched result lines adds nothing to the page.
    return html + checkSection(analysis, pseudonymiser);
}

} // namespace quorvel::report
