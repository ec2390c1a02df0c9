// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/html/class_page.h"
#include "output/html/html.h"
#include "text/html_escape.h"

#include <string>

namespace quorvel::report {

// Writes the two lists of problem lines that ClassPage has stored: those that could not be read,
// as a table, and those that held several results, as a bulleted list. Each part is left out when
// it has nothing to show, so the result may be an empty string. The counters beside the lists tell
// how many lines were not stored.
std::string ClassPage::linesSections(const ClassReport& report, const PageInfo& info) const {
    std::string html;
    if (!skipped_.empty()) {
        html += "<section class=\"skipped\"><h2>Lines that could not be read</h2><table><thead>"
                "<tr><th>File</th><th>Line</th><th>Reason</th>";
        // The beginning of a line can contain a name, so it is withheld when names are pseudonyms.
        // The rows below make the same test; the two must agree or the columns shift.
        if (!info.pseudonymised) {
            html += "<th>Beginning of the line</th>";
        }
        html += "</tr></thead><tbody>";
        for (const SkippedLine& s : skipped_) {
            html += "<tr><td>" + escapeHtml(s.classLabel) + "</td><td>" + std::to_string(s.line) +
                    "</td><td>" + escapeHtml(s.reason) + "</td>";
            if (!info.pseudonymised) {
                html += "<td><code>" + escapeHtml(s.excerpt) + "</code></td>";
            }
            html += "</tr>";
        }
        html += "</tbody></table>";
        if (skippedSeen_ > skipped_.size()) {
            html += "<p class=\"meta\">and " + std::to_string(skippedSeen_ - skipped_.size()) +
                    " more.</p>";
        }
        html += "</section>\n";
    }

    if (checksSeen_ > 0) {
        html += "<section class=\"check\"><h2>Lines to check</h2><p>Each of these lines held "
                "more than one result, most likely because a line end was missing; a name that "
                "holds text shaped like a result reads the same way. Their results are flagged";
        // Completes the sentence begun above, which is why that text ends without a full stop.
        html += report.joinedIncluded() ? "." : " and left out of the summaries above.";
        html += "</p><ul>";
        for (const SkippedLine& c : checks_) {
            html += "<li><span class=\"source\">" + escapeHtml(c.classLabel) + ":" +
                    std::to_string(c.line) + "</span>";
            if (!info.pseudonymised) {
                html += " <code>" + escapeHtml(c.excerpt) + "</code>";
            }
            html += "</li>";
        }
        html += "</ul>";
        // With 104 lines counted and 100 stored, the note speaks of 4 more.
        if (checksSeen_ > checks_.size()) {
            html += "<p>" + std::to_string(checksSeen_ - checks_.size()) +
                    " more lines like these are not listed; the CSV table flags their "
                    "results.</p>";
        }
        html += "</section>\n";
    }

    return html;
}

} // namespace quorvel::report
