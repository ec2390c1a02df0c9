// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/scoring.h"
#include "quorvel/testing/cases.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {
std::array<std::string, levels> texts(const Counts& counts) {
    std::array<std::string, levels> result;
    for (int k = 0; k < levels; ++k) {
        result[k] = std::to_string(counts[k]);
    }
    return result;
}
} // namespace

struct ScoreCase {
    const char* label;
    Counts counts; // c0 .. c5
    int raw;
    int adjusted;
};

class Scoring : public ::testing::TestWithParam<ScoreCase> {};

// Raw sums the clamped bands 1-5; adjusted subtracts c0 from each band, unclamped.
TEST_P(Scoring, RawAndAdjustedSums) {
    Counts gauges{};
    for (int k = 0; k < levels; ++k) {
        gauges[k] = clampGauge(GetParam().counts[k]);
    }
    EXPECT_EQ(rawSum(gauges), GetParam().raw);
    EXPECT_EQ(adjustedSum(adjustCounts(GetParam().counts)), GetParam().adjusted);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, Scoring,
    ::testing::Values(ScoreCase{"example", {1, 4, 3, 2, 1, 0}, 10, 6},
                      ScoreCase{"no_false_alarms", {0, 5, 6, 7, 8, 9}, 35, 35},
                      ScoreCase{"equal_to_c0_goes_to_zero", {3, 3, 4, 2, 3, 9}, 21, 7},
                      ScoreCase{"c0_above_all", {20, 20, 19, 5, 0, 20}, 64, 0},
                      ScoreCase{"all_no", {0, 0, 0, 0, 0, 0}, 0, 0},
                      ScoreCase{"all_yes", {20, 20, 20, 20, 20, 20}, 100, 0},
                      ScoreCase{"above_20_clamps_raw_only", {2, 25, 20, 0, 0, 0}, 40, 41}),
    quorvel::testing::caseLabel);

TEST(Scoring, AdjustLeavesLevelZero) {
    EXPECT_EQ(adjustCounts({1, 4, 3, 2, 1, 0}), (Counts{1, 3, 2, 1, 0, 0}));
}

TEST(ResultLine, ByteForByte) {
    EXPECT_EQ(resultLine("Tester", "500", "300", "English 5K", texts({1, 4, 3, 2, 1, 0})),
              "Tester: 500: 300: English 5K 4 3 2 1 0: 1 ");
    EXPECT_EQ(resultLine("Tester", "0", "0", "English 5K", texts({})),
              "Tester: 0: 0: English 5K 0 0 0 0 0: 0 ");
    EXPECT_EQ(resultLine(" ", "0", "0",
                         "Fran\xE7"
                         "ais 5Kv",
                         texts({})),
              " : 0: 0: Fran\xE7"
              "ais 5Kv 0 0 0 0 0: 0 ");
}

// A pasted name must never split a result over two lines of the data file, nor put tabs,
// escapes or bells into it; every other byte, accented letters among them, stays.
TEST(ResultLine, ControlCharactersInTheNameBecomeBlanks) {
    const std::string name("Ann\r\nLee\rX\nY\0Z", 14);
    EXPECT_EQ(resultLine(name, "0", "0", "Svensk 5k", texts({})),
              "Ann  Lee X Y Z: 0: 0: Svensk 5k 0 0 0 0 0: 0 ");
    EXPECT_EQ(
        resultLine("Jo\tse\x1B[1m\x07\x7F\x01\x1F|\x80\xE9\xFF~", "0", "0", "Svensk 5k", texts({})),
        "Jo se [1m    |\x80\xE9\xFF~: 0: 0: Svensk 5k 0 0 0 0 0: 0 ");
}
