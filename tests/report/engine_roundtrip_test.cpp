// SPDX-License-Identifier: GPL-3.0-or-later
// What the test program writes, the report reads back: result lines built by the engine's own
// scoring are parsed, and their stored scores agree with the report's recomputation.
#include "input/data_file.h"
#include "quorvel/scoring.h"
#include "quorvel/testing/cases.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Each case is a name, a list and six counts, which engineLine scores and formats as one line of
// text. readDataFile turns that text back into a record, and the tests compare the record with the
// counts that went in. The parameterized test reads one line at a time; the last test reads two
// that run together.
struct Written {
    const char* label;
    std::string name;
    std::string list;
    quorvel::Counts counts; // c0 .. c5
};

std::string engineLine(const Written& w) {
    // The texts keep the index order of the counts, so c0 stays at index 0.
    std::array<std::string, quorvel::levels> texts;
    for (int k = 0; k < quorvel::levels; ++k) {
        texts[k] = std::to_string(w.counts[k]);
    }
    // For the counts 1, 4, 3, 2, 1, 0 this gives raw 500 and adjusted 300, which go into the line
    // as decimal text.
    const quorvel::Scores scores = quorvel::scoresOf(w.counts);
    return quorvel::resultLine(w.name, std::to_string(scores.raw), std::to_string(scores.adjusted),
                               w.list, texts);
}

} // namespace

class EngineLine : public ::testing::TestWithParam<Written> {};

TEST_P(EngineLine, ReadsBackWithMatchingScores) {
    const Written& w = GetParam();
    const std::string file = engineLine(w) + "\r\n";
    const auto data = quorvel::report::readDataFile(file, "quorvel_dat.txt");
    // Stops the test here if the line was not read, since records[0] below needs an element.
    ASSERT_EQ(data.records.size(), 1u) << file;
    const auto& r = data.records[0];
    EXPECT_TRUE(data.diagnostics.empty());
    // The whole array is compared, so a count read into a neighbouring place would show.
    EXPECT_EQ(r.result.counts, w.counts);
    EXPECT_FALSE(r.flags.scoresDiffer) << file;
    EXPECT_EQ(r.result.storedRaw, r.recomputed.raw);
    EXPECT_EQ(r.result.storedAdjusted, r.recomputed.adjusted);
}

// In band_above_20 the two scores treat 25 differently: raw stops at 50 * 20 = 1000, adjusted is
// 50 * (25 - 2) = 1150. The stored scores match only if the report does the same.
INSTANTIATE_TEST_SUITE_P(
    ResultLines, EngineLine,
    ::testing::Values(Written{"example", "Tester", "English 5K", {1, 4, 3, 2, 1, 0}},
                      Written{"all_no", "Tester", "English 5K", {0, 0, 0, 0, 0, 0}},
                      Written{"all_yes", "Ann", "Svensk 5k", {20, 20, 20, 20, 20, 20}},
                      Written{"colon_in_name", "Dr: Who: 2", "Castellano 5Kv", {3, 9, 8, 7, 4, 1}},
                      Written{"accents",
                              "Jos\xE9 Mar\xED"
                              "a",
                              "Fran\xE7"
                              "ais 5K",
                              {2, 17, 15, 11, 9, 4}},
                      Written{"single_blank_name", " ", "Portugues 5Kv", {0, 5, 5, 5, 5, 5}},
                      Written{"band_above_20", "Odd", "English 5K", {2, 25, 0, 0, 0, 0}}),
    quorvel::testing::caseLabel);

TEST(EngineLineJoined, TwoLinesWithoutALineEndBetween) {
    // The label is empty because engineLine does not use it.
    const Written a{"", "A", "English 5K", {1, 4, 3, 2, 1, 0}};
    // This name has a colon and a digit right after the join, so the cut must fall before "B" and
    // not inside the name.
    const Written b{"", "B: 1", "English 5K", {0, 20, 20, 19, 10, 2}};
    const auto data =
        quorvel::report::readDataFile(engineLine(a) + engineLine(b) + "\r\n", "quorvel_dat.txt");
    ASSERT_EQ(data.records.size(), 2u);
    EXPECT_EQ(data.records[0].result.name, "A");
    EXPECT_EQ(data.records[1].result.name, "B: 1");
    EXPECT_FALSE(data.records[0].flags.scoresDiffer);
    EXPECT_FALSE(data.records[1].flags.scoresDiffer);
}
