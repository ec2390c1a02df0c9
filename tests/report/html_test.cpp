// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/data_file.h"
#include "output/html/html.h"
#include "text/html_escape.h"

#include <gtest/gtest.h>

using namespace quorvel::report;

namespace {

// Turns data file text into a finished HTML page, in which the tests then search for exact
// fragments of markup. The text passes through readDataFile and toHtml, and includeInvalid decides
// whether invalid results count in the charts and summaries. Most tests share twoLists, whose
// three results cover two lists and one invalid result. The skipped line test builds an HtmlReport
// directly, and the escaping of single texts is checked on its own at the end.
std::string page(std::string_view dataFile, bool includeInvalid = false) {
    const DataFile data = readDataFile(dataFile, "dat.txt");
    HtmlOptions options;
    options.page.title = "Class <4B>";
    options.page.files = {{"dat.txt", ""}};
    return toHtml(data.records, options, ClassReport(includeInvalid));
}

// The search resumes one character after each match, so overlapping matches count as well: "aa"
// occurs twice in "aaa".
int occurrences(std::string_view text, std::string_view what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// The French line stands between the two English ones, so grouping by list has to reorder them.
// \xE9 and \xE7 are Windows-1252 bytes. The stored scores fit the counts, for Ann 50 * (20 + 10) =
// 1500 and 50 * (19 + 9) = 1400, so no row gets a mark for differing scores.
constexpr std::string_view twoLists = "Ann: 1500: 1400: English 5K 20 10 0 0 0: 1 \r\n"
                                      "Ren\xE9: 500: 300: Fran\xE7"
                                      "ais 5K 4 3 2 1 0: 1 \r\n"
                                      "Bob: 1000: 400: English 5K 10 10 0 0 0: 6 \r\n";

} // namespace

TEST(HtmlReport, FetchesNothingAndRunsNothing) {
    std::string html = page(twoLists);
    for (const char* banned : {"<script", "src=", "href=", "url(", "@import", "<link", "<img",
                               "<iframe", "<object", "onload"}) {
        EXPECT_EQ(html.find(banned), std::string::npos) << banned;
    }
    // The only address is the SVG namespace, which is a name, not a fetch.
    const std::string svgNamespace = "http://www.w3.org/2000/svg";
    // Equal counts mean that each "http" belongs to the namespace; one more address of another
    // kind would make the left side larger.
    EXPECT_EQ(occurrences(html, "http"), occurrences(html, svgNamespace));
    // rfind with position 0 can match only at the start, so this is a starts-with test.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("@media print"), std::string::npos);
}

TEST(HtmlReport, OneSectionPerListInOrderOfAppearance) {
    const std::string html = page(twoLists);
    // Ann and Bob make the 2 results; Bob is the one left out.
    const auto english =
        html.find("<h3>English 5K <span class=\"n\">2 results; 1 left out of the summaries</span>");
    const auto french = html.find("<h3>Fran\u00E7ais 5K <span class=\"n\">1 result</span>");
    ASSERT_NE(english, std::string::npos);
    // Without this check a missing French heading would go unnoticed: npos is the largest value,
    // so the comparison below would still hold.
    ASSERT_NE(french, std::string::npos);
    EXPECT_LT(english, french);
    EXPECT_EQ(occurrences(html, "<section class=\"list\">"), 2);
    // Both lists come from dat.txt, which makes them one class.
    EXPECT_EQ(occurrences(html, "<section class=\"class\">"), 1);
    // Two charts per list and a band profile per candidate.
    EXPECT_EQ(occurrences(html, "<svg "), 4 + 3);
}

// Bob's 6 false alarms make his result invalid: out of the charts and summaries by default.
TEST(HtmlReport, InvalidResultsStayOutOfTheChartsUnlessIncluded) {
    const std::string html = page(twoLists);
    EXPECT_NE(html.find("<title>1250\u20131450: 1</title>"), std::string::npos);
    // René's 300 is in that bin; Bob's 400 is not counted.
    EXPECT_EQ(occurrences(html, "<title>250\u2013450: 1</title>"), 1);
    // Ann alone counts here: 20 of 20 in the first band, and 1 false alarm of 20, which is 5%.
    EXPECT_NE(html.find("<title>1k: 100%</title>"), std::string::npos);
    EXPECT_NE(html.find("<title>Err: 5%</title>"), std::string::npos);
    EXPECT_NE(html.find("1 invalid result (every answer yes, every answer no, 5 or more false "
                        "alarms, a count above 20) left out of the summaries."),
              std::string::npos);

    const std::string all = page(twoLists, true);
    // English adjusted 1400 and 400 fall in the bins 1250-1450 and 250-450; 1k: 20/20 and
    // 10/20, mean 75%; 2k: 50%; Err: (1 + 6)/2/20 = 17.5%
    EXPECT_NE(all.find("<title>1250\u20131450: 1</title>"), std::string::npos);
    // Bob's 400 adds a match in the English chart to René's 300 in the French one.
    EXPECT_EQ(occurrences(all, "<title>250\u2013450: 1</title>"), 2);
    EXPECT_NE(all.find("<title>1k: 75%</title>"), std::string::npos);
    EXPECT_NE(all.find("<title>2k: 50%</title>"), std::string::npos);
    // The 17.5% is rounded up for display.
    EXPECT_NE(all.find("<title>Err: 18%</title>"), std::string::npos);
    EXPECT_NE(all.find("Invalid results are included in the summaries."), std::string::npos);
}

TEST(HtmlReport, SummaryMeanAndSpread) {
    // English adjusted scores 1400 and 400: mean 900, SD 707 (500 * sqrt 2)
    EXPECT_NE(page(twoLists, true)
                  .find("<td>Adjusted score</td><td>2</td><td>900</td><td>707</td><td>400</td>"
                        "<td>1400</td>"),
              std::string::npos);
    // Without Bob one score is left. A single value has no standard deviation, so a dash stands
    // there, and smallest and largest are both 1400.
    EXPECT_NE(page(twoLists).find("<td>Adjusted score</td><td>1</td><td>1400</td><td>\u2013</td>"
                                  "<td>1400</td><td>1400</td>"),
              std::string::npos);
}

TEST(HtmlReport, CandidatesWithFlagsAndEscapedTexts) {
    const std::string html =
        page("<b>&amp;: 0: 0: English 5K 0 0 0 0 0: 0 \r\n" + std::string(twoLists));
    // The name already looks escaped, yet its ampersand is escaped again, so the page shows the
    // text exactly as typed.
    EXPECT_NE(html.find("&lt;b&gt;&amp;amp;"), std::string::npos);
    EXPECT_EQ(html.find("<b>&amp;"), std::string::npos);
    EXPECT_NE(html.find("<h1>Class &lt;4B&gt;</h1>"), std::string::npos);
    EXPECT_NE(html.find(">all no</span>"), std::string::npos);
    EXPECT_NE(html.find(">false alarms \u2265 5</span>"), std::string::npos);
    // The added all-no result and Bob.
    EXPECT_EQ(occurrences(html, "<tr class=\"invalid\">"), 2);
    // Grouped by class, then list: English rows first, though Ren\u00E9 came second.
    const auto english = html.find(">dat.txt \u00B7 English 5K</th>");
    const auto french = html.find(">dat.txt \u00B7 Fran\u00E7ais 5K</th>");
    ASSERT_NE(english, std::string::npos);
    ASSERT_NE(french, std::string::npos);
    EXPECT_LT(english, french);
    // Bob's line is the last in the file, but his row belongs to the English group.
    EXPECT_LT(html.find(">Bob</td>"), french);
    // Every answer no: h - f and cfg are 0, I_SDT and delta-m divide by zero and show a dash;
    // d' of -0.60 carries its mark.
    const std::string undefined = "<td>\u2013</td>";
    EXPECT_NE(html.find("<td>0.00</td><td>0.00</td>" + undefined + undefined + "<td>50</td>"),
              std::string::npos);
    // No hits and no false alarms give d' = -2.5793 + 1.9808 = -0.5985, shown with two decimals.
    EXPECT_NE(html.find("-0.60\u2020</span>"), std::string::npos);
}

TEST(HtmlReport, RecomputedScoresWithAMarkWhereStoredOnesDiffer) {
    const std::string html = page("Ann: 999: 1400: English 5K 20 10 0 0 0: 1 \r\n");
    // The counts give 50 * (20 + 10) = 1500, not the stored 999, so the page shows 1500 and keeps
    // 999 in the tooltip. The adjusted score, 50 * (19 + 9) = 1400, agrees and stays unmarked.
    EXPECT_NE(html.find("<td><span class=\"differs\" title=\"stored: 999\">1500*</span></td>"
                        "<td>1400</td>"),
              std::string::npos);
    EXPECT_EQ(occurrences(html, "<tr class=\"warning\">"), 1);
    EXPECT_NE(html.find(">stored scores differ</span>"), std::string::npos);
}

// The reason for a skipped line holds none of the line's text, whatever that text holds: a
// page without names lists the reason alone.
TEST(HtmlReport, SkippedLineReasonQuotesNothing) {
    const DataFile data = readDataFile("Note: \"Ann Smith: \"absent\"\r\n", "dat.txt");
    // The next line reads diagnostics[0], so the test must stop if there is none.
    ASSERT_EQ(data.diagnostics.size(), 1u);
    const SkippedLine line = skippedLineOf(data.diagnostics[0]);
    EXPECT_EQ(line.reason, "skipped, not a result (does not end in \": <control count>\")");
    EXPECT_EQ(line.excerpt, "Note: \"Ann Smith: \"absent\"");
    EXPECT_EQ(line.line, 1);

    HtmlOptions options;
    options.page.pseudonymised = true;
    HtmlReport report(options);
    // The note has to be added before page() is called, or the search below would pass without a
    // skipped line in the report.
    report.note(data.diagnostics[0]);
    EXPECT_EQ(report.page(ClassReport(false)).find("Ann Smith"), std::string::npos);
}

TEST(HtmlReport, FormulasKeepTheirLines) {
    const std::string html = page(twoLists);
    const auto start = html.find("<h2>How the scores are computed</h2><pre>");
    ASSERT_NE(start, std::string::npos);
    // Cuts out the formula block alone, from its heading to the first closing tag after it.
    const std::string formulas = html.substr(start, html.find("</pre>", start) - start);
    // escapeHtml replaces control characters such as the bell with U+FFFD; the line breaks of the
    // formulas must not be treated that way.
    EXPECT_EQ(formulas.find("\uFFFD"), std::string::npos);
    EXPECT_NE(formulas.find("\n  raw        = 50 * (min(t1,20)"), std::string::npos);
}

struct EscapeCase {
    const char* text;
    const char* expected;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.text;
}

class EscapeHtml : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeHtml, Text) {
    EXPECT_EQ(escapeHtml(GetParam().text), GetParam().expected);
}

// Both kinds of quote are escaped, so a text can also stand inside an attribute value. A tab is a
// control character too but is kept.
INSTANTIATE_TEST_SUITE_P(Texts, EscapeHtml,
                         ::testing::Values(EscapeCase{"plain", "plain"},
                                           EscapeCase{"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&#39;"},
                                           EscapeCase{"Ren\u00E9 \u20AC", "Ren\u00E9 \u20AC"},
                                           EscapeCase{"bell\a", "bell\uFFFD"},
                                           // U+0081, from the unassigned Windows-1252 byte 0x81
                                           EscapeCase{"x\xC2\x81y", "x\uFFFDy"},
                                           EscapeCase{"tab\tkept", "tab\tkept"}));
