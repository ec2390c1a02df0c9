// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The analysis of the items a list is made of, from the item records.

#include "input/item_record.h"
#include "model/record.h"
#include "stats/indices.h"

#include <array>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::report {

// What the answers of the valid tests say about one item of a list; items are told apart by
// level mark and word.
struct ItemStat {
    std::string level;
    std::string item;
    int line = 0; // where it was first seen
    int slot = 0;
    int answers = 0;
    int yes = 0;
    // Item-rest correlation: the item's right answers (yes to a word, no to a control item)
    // against the rest of the test's right answers, over the valid tests that showed it; none
    // when either does not vary. Low or negative: the item does not sort candidates the way
    // the rest of the test does (for a control item: able candidates take it for a word).
    std::optional<double> itemRest;
    double medianRtMs = 0;

    [[nodiscard]] double yesShare() const { return answers > 0 ? double(yes) / answers : 0; }
    [[nodiscard]] bool isControl() const { return level == "0"; }
    // The lower end of the 95 % Wilson interval of the share of yes.
    [[nodiscard]] double yesShareLow() const;
};

// Split-half reliability of one score: the correlation of the scores on the odd and on the
// even sets of six (each half holds one item of each band and one control item per set, so
// the halves are parallel), stepped up to the whole test with Spearman-Brown, 2r / (1 + r);
// and the standard error of measurement SD(whole) x sqrt(1 - reliability), in the unit of the
// score (SD with n - 1).
struct SplitHalf {
    double halfCorrelation = 0;
    double reliability = 0;
    double sem = 0;
};

// None for fewer than two values or when a half does not vary.
[[nodiscard]] std::optional<SplitHalf> splitHalf(std::span<const double> firstHalf,
                                                 std::span<const double> secondHalf,
                                                 std::span<const double> whole);

// A test's score on its odd sets (1st, 3rd, ... 19th), its even sets and the whole, for the
// raw score and the adjusted score (in words, each yes worth 50) and for the right answers.
struct HalfScores {
    std::array<double, 3> raw{};      // odd, even, whole
    std::array<double, 3> adjusted{}; // odd, even, whole
    std::array<double, 3> right{};    // odd, even, whole
};
[[nodiscard]] HalfScores halfScores(const ItemTest& test);

struct ListItems {
    std::string list;
    int tests = 0;               // every test of the list
    int validTests = 0;          // those the statistics use (see analyseItems)
    std::vector<ItemStat> items; // by level (1 to 5, then controls, then others) and word
    // The control items seen at least `minimumAnswersToRank` times, ranked by the lower end of
    // the 95 % Wilson interval of their share of yes, the surest false alarms first.
    std::vector<ItemStat> pseudowordsByFalseAlarm;
    // Split-half reliability of each score, from `minimumTestsForReliability` valid tests on.
    std::optional<SplitHalf> rawReliability;
    std::optional<SplitHalf> adjustedReliability;
    std::optional<SplitHalf> rightReliability;
    // Median response time in ms: [0] the controls, [1]..[5] the bands; none without answers.
    std::array<std::optional<double>, 6> medianRtMs{};
};

inline constexpr int minimumTestsForReliability = 10;
inline constexpr int minimumAnswersToRank = 5;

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
    // Result lines that no test of the item records matched, in the order read.
    std::vector<const Record*> withoutItems;
};

// Statistics of the items, per list, over the valid tests (the same rule as the summaries:
// not every answer yes or no, fewer than `maxFalseAlarms` false alarms, no count above 20).
// When result lines are given, each test is checked against the result line of the same
// candidate and list (tests and result lines of one candidate and list are paired first where
// the counts agree, then in order), and the result lines left without a test are listed.
[[nodiscard]] ItemAnalysis analyseItems(std::span<const ItemTest> tests,
                                        std::span<const Record> results,
                                        int maxFalseAlarms = defaultMaxFalseAlarms);

// Sample (Pearson) correlation of 0/1 answers with scores; none when either does not vary.
[[nodiscard]] std::optional<double> pointBiserial(std::span<const int> answers,
                                                  std::span<const double> scores);

// The median; none for no values.
[[nodiscard]] std::optional<double> median(std::vector<double> values);

} // namespace quorvel::report
