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

} // namespace quorvel::report
