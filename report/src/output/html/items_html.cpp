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

std::string bandName(std::size_t k) {
    return k == 0 ? "Err" : std::to_string(k) + "k";
}

std::string percent(double share) {
    return formatFixed(100 * share, 0) + "&#8239;%";
}

} // namespace

std::string itemsHtml(const ItemAnalysis& analysis, const Pseudonymiser* pseudonymiser) {
    std::string html;
    for (const auto& list : analysis.lists) {
        html += "<section class=\"items\"><h2>Items: " + escapeHtml(list.list) +
                " <span class=\"n\">" + std::to_string(list.tests) +
                (list.tests == 1 ? " test" : " tests") + "</span></h2>\n";

        html += "<p>";
        if (list.kr20) {
            html += "Reliability over the 120 answers (KR-20): <b>" + formatFixed(*list.kr20, 2) +
                    "</b>, standard error of measurement " + formatFixed(*list.sem, 1) +
                    " right answers. ";
        } else if (list.tests < minimumTestsForReliability) {
            html += "Reliability is given from " + std::to_string(minimumTestsForReliability) +
                    " tests on. ";
        } else {
            html += "Reliability: the totals do not vary. ";
        }
        html += "</p>\n";

        html += "<table class=\"summary\"><thead><tr><th class=\"text\">Median time</th>";
        for (std::size_t k : {1u, 2u, 3u, 4u, 5u, 0u}) {
            html += "<th>" + bandName(k) + "</th>";
        }
        html += "</tr></thead><tbody><tr><td>ms</td>";
        for (std::size_t k : {1u, 2u, 3u, 4u, 5u, 0u}) {
            html += "<td>" + formatFixed(list.medianRtMs[k], 0) + "</td>";
        }
        html += "</tr></tbody></table>\n";

        html += "<h3>Pseudowords most often taken for words</h3>\n"
                "<table class=\"items\"><thead><tr><th>#</th><th class=\"text\">Item</th>"
                "<th>Said yes</th><th>Answers</th><th>Line</th><th>Slot</th></tr></thead><tbody>";
        int rank = 0;
        for (const auto& stat : list.pseudowordsByFalseAlarm) {
            html += stat.yes * 3 > stat.answers ? "<tr class=\"flagged\">" : "<tr>";
            html += "<td>" + std::to_string(++rank) + "</td><td class=\"text\">" +
                    escapeHtml(stat.item) + "</td><td>" + percent(stat.yesShare()) + "</td><td>" +
                    std::to_string(stat.answers) + "</td><td>" + std::to_string(stat.line) +
                    "</td><td>" + std::to_string(stat.slot) + "</td></tr>";
        }
        html += "</tbody></table>\n";

        html +=
            "<h3>Every item</h3>\n"
            "<div class=\"item-columns\"><table class=\"items\"><thead><tr><th "
            "class=\"text\">Band</th>"
            "<th class=\"text\">Item</th><th>Said yes</th><th>Answers</th>"
            "<th title=\"correlation of the yes answers with the adjusted score\">r<sub>pb</sub>"
            "</th><th>Median ms</th><th>Line</th><th>Slot</th></tr></thead><tbody>";
        for (const auto& stat : list.items) {
            const auto k = ItemAnswer{0, 0, 0, stat.level, {}, false, 0}.levelNumber();
            const bool weak = stat.pointBiserial && *stat.pointBiserial < 0;
            html += weak ? "<tr class=\"flagged\">" : "<tr>";
            html += "<td class=\"text\">" +
                    (k ? bandName(std::size_t(*k)) : "mark " + escapeHtml(stat.level)) +
                    "</td><td class=\"text\">" + escapeHtml(stat.item) + "</td><td>" +
                    percent(stat.yesShare()) + "</td><td>" + std::to_string(stat.answers) +
                    "</td><td>" + formatFixed(stat.pointBiserial, 2) + "</td><td>" +
                    formatFixed(stat.medianRtMs, 0) + "</td><td>" + std::to_string(stat.line) +
                    "</td><td>" + std::to_string(stat.slot) + "</td></tr>";
        }
        html += "</tbody></table></div></section>\n";
    }

    const auto differs =
        std::count_if(analysis.checks.begin(), analysis.checks.end(),
                      [](const auto& c) { return c.outcome == ScoreCheck::Outcome::differs; });
    const auto missing =
        std::count_if(analysis.checks.begin(), analysis.checks.end(),
                      [](const auto& c) { return c.outcome == ScoreCheck::Outcome::noResultLine; });
    if (!analysis.checks.empty()) {
        html += "<section class=\"items\"><h2>Item records against result lines</h2><p>" +
                std::to_string(analysis.checks.size() - std::size_t(differs + missing)) + " of " +
                std::to_string(analysis.checks.size()) + " tests agree with their result line";
        if (missing > 0) {
            html += "; " + std::to_string(missing) + " have no result line in the data files read";
        }
        html += ".</p>\n";
        if (differs > 0) {
            html += "<table class=\"candidates\"><thead><tr><th class=\"text\">Name</th>"
                    "<th class=\"text\">List</th><th class=\"text\">Finished (UTC)</th>"
                    "<th class=\"text\">Difference</th><th class=\"text\">Line</th></tr></thead>"
                    "<tbody>";
            for (const auto& check : analysis.checks) {
                if (check.outcome != ScoreCheck::Outcome::differs) {
                    continue;
                }
                const std::string& name = check.test->name;
                html += "<tr class=\"flagged\"><td class=\"text\">" +
                        escapeHtml(pseudonymiser ? (*pseudonymiser)(name) : name) +
                        "</td><td class=\"text\">" + escapeHtml(check.test->list) +
                        "</td><td class=\"text nowrap\">" + escapeHtml(check.test->finishedUtc) +
                        "</td><td class=\"text\">" + escapeHtml(check.detail) +
                        "</td><td class=\"text source\">" + escapeHtml(check.result->file) + ":" +
                        std::to_string(check.result->line) + "</td></tr>";
            }
            html += "</tbody></table>\n";
        }
        html += "</section>\n";
    }
    return html;
}

} // namespace quorvel::report
