// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Item records (quorvel_items.tsv): every answer of every finished test, and the analysis of
// the items a list is made of.

#include "quorvel/report/csv.h"
#include "quorvel/report/indices.h"
#include "quorvel/report/records.h"

#include <array>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::report {

class Pseudonymiser;

inline constexpr int itemsPerTest = 120;

// One answered item.
struct ItemAnswer {
    int position = 0;  // 1 to 120
    int line = 0;      // line of the word file, from 1; 0 for none
    int slot = 0;      // 1 to 6
    std::string level; // the level mark as in the word file
    std::string item;  // UTF-8
    bool yes = false;
    long long rtMs = 0;

    // The level 0 to 5, or none for a mark that is no such digit.
    [[nodiscard]] std::optional<int> levelNumber() const;

    bool operator==(const ItemAnswer&) const = default;
};

// The 120 answers of one test, in the order shown. Texts are UTF-8.
struct ItemTest {
    std::string file; // as named on the command line
    int line = 0;     // the test's first row, counted from 1
    std::string testId;
    std::string finishedUtc;
    std::string name;
    std::string list;
    int code = 0;
    std::vector<ItemAnswer> answers;

    // Yes answers per level, as the test counts them: [0] controls, [1]..[5] the bands.
    [[nodiscard]] Counts counts() const;
};

struct ItemsFile {
    std::vector<ItemTest> tests;
    std::vector<Diagnostic> diagnostics;
};

// Reads an item record: UTF-8, tab-separated, LF or CR LF line ends; header rows (wherever they
// are, so that joined files read as well) name the columns. A test is kept only with exactly
// the positions 1 to 120; rows that cannot be read and incomplete tests are reported.
[[nodiscard]] ItemsFile readItemsFile(std::string_view bytes, std::string_view fileName);

// What the answers say about one item of a list; items are told apart by level mark and word.
struct ItemStat {
    std::string level;
    std::string item;
    int line = 0; // where it was first seen
    int slot = 0;
    int answers = 0;
    int yes = 0;
    // Correlation of the yes answers with the candidates' adjusted scores (words only; none
    // when either does not vary).
    std::optional<double> pointBiserial;
    double medianRtMs = 0;

    [[nodiscard]] double yesShare() const { return answers > 0 ? double(yes) / answers : 0; }
    [[nodiscard]] bool isControl() const { return level == "0"; }
};

struct ListItems {
    std::string list;
    int tests = 0;
    std::vector<ItemStat> items; // by level (1 to 5, then controls, then others) and word
    // The control items, the most often taken for words first.
    std::vector<ItemStat> pseudowordsByFalseAlarm;
    // KR-20 over the 120 places of the test, an answer scoring 1 when it is right (yes to a
    // word, no to a control item), with its standard error of measurement in right answers;
    // only from `minimumTestsForReliability` tests on.
    std::optional<double> kr20;
    std::optional<double> sem;
    // Median response time in ms: [0] the controls, [1]..[5] the bands; none without answers.
    std::array<std::optional<double>, 6> medianRtMs{};
};

inline constexpr int minimumTestsForReliability = 10;

// How a test's item record compares with the result line written for the same test.
struct ScoreCheck {
    enum class Outcome { agrees, differs, noResultLine };
    const ItemTest* test = nullptr;
    Counts counts{}; // recomputed from the items
    Scores scores{}; // recomputed from the items
    Outcome outcome = Outcome::noResultLine;
    const Record* result = nullptr; // the result line it was compared with
    std::string detail;             // what differs
};

struct ItemAnalysis {
    std::vector<ListItems> lists; // in order of first appearance
    std::vector<ScoreCheck> checks;
};

// Statistics of the items, per list; and, when result lines are given, the check of each test
// against the result line of the same candidate and list (tests and result lines of one
// candidate and list are paired first where the counts agree, then in order).
[[nodiscard]] ItemAnalysis analyseItems(std::span<const ItemTest> tests,
                                        std::span<const Record> results);

// Sample point-biserial (Pearson) correlation of 0/1 answers with scores; none when either
// does not vary.
[[nodiscard]] std::optional<double> pointBiserial(std::span<const int> answers,
                                                  std::span<const double> scores);

// Kuder-Richardson 20 of a table of right (1) and wrong (0) answers, one row per test, and
// the standard error of measurement SD(total) sqrt(1 - KR-20) in right answers; none when the
// totals do not vary or there are fewer than two items or tests.
struct Reliability {
    double kr20 = 0;
    double sem = 0;
};
[[nodiscard]] std::optional<Reliability> kr20(std::span<const std::vector<int>> rows);

// The median; none for no values.
[[nodiscard]] std::optional<double> median(std::vector<double> values);

// The per-item table: list, level, item, line, slot, answers, yes, yes_share, point_biserial,
// false_alarm_rank, median_rt_ms; one row per item, CR LF line ends, UTF-8.
[[nodiscard]] std::string itemsCsv(const ItemAnalysis& analysis, const CsvOptions& options = {});

// The page's section on the items: per list the reliability, response times, the pseudowords
// most often taken for words and every item; then the tests whose record disagrees with their
// result line, named by their pseudonyms when `pseudonymiser` is given.
[[nodiscard]] std::string itemsHtml(const ItemAnalysis& analysis,
                                    const Pseudonymiser* pseudonymiser = nullptr);

// The command line's part: reads the item records named ("-" standard input), reports what
// was skipped and the tests that disagree with their result line on `err`, writes the
// per-item table to `csvPath` when given ("-" standard output), and returns the page's
// sections. `results` are the result lines read, for the check (none: no check).
struct ItemOutputs {
    std::string htmlSections;
    bool problem = false; // a file could not be read or written, or a row or test was skipped
};
[[nodiscard]] ItemOutputs runItems(const std::vector<std::string>& inputs,
                                   const std::optional<std::string>& csvPath,
                                   const CsvOptions& csvOptions, std::span<const Record> results,
                                   std::istream& in, std::ostream& out, std::ostream& err,
                                   const Pseudonymiser* pseudonymiser = nullptr);

} // namespace quorvel::report
