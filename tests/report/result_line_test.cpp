// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/result_line.h"
#include "quorvel/testing/cases.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using namespace quorvel::report;

namespace {

// counts are written t1 .. t5, t0 as on the line
ResultLine result(std::string name, int raw, int adjusted, std::string list,
                  std::array<int, 6> t1to5andT0) {
    ResultLine r;
    r.name = std::move(name);
    r.storedRaw = raw;
    r.storedAdjusted = adjusted;
    r.listName = std::move(list);
    for (int band = 1; band <= 5; ++band) {
        r.counts[band] = t1to5andT0[band - 1];
    }
    r.counts[0] = t1to5andT0[5];
    return r;
}

struct LineCase {
    const char* label;
    std::string line;
    std::vector<ResultLine> expected; // empty: not a result
    const char* error = "";           // part of the reason given, when not a result
};

} // namespace

class ParseLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseLine, ReadsFromTheRight) {
    const LineCase& c = GetParam();
    const LineParse parse = parseLine(c.line);
    EXPECT_EQ(parse.results, c.expected);
    EXPECT_EQ(parse.ok(), !c.expected.empty());
    EXPECT_EQ(parse.joined(), c.expected.size() > 1);
    if (c.expected.empty()) {
        EXPECT_NE(parse.error.find(c.error), std::string::npos) << parse.error;
    } else {
        EXPECT_EQ(parse.error, "");
    }
    // The reader's path without copies takes a line only when it holds exactly one result,
    // and reads it as parseLine does; it leaves to parseLine only names with ": " in them.
    ResultView view;
    const bool single = parseSingleLine(c.line, view);
    const bool one = c.expected.size() == 1;
    EXPECT_TRUE(!single || one);
    if (one && c.expected.front().name.find(": ") == std::string::npos) {
        EXPECT_TRUE(single);
    }
    if (single && one) {
        EXPECT_EQ(copyOf(view), c.expected.front());
    }
}

INSTANTIATE_TEST_SUITE_P(
    ResultLines, ParseLine,
    ::testing::Values(
        LineCase{"example",
                 "Tester: 500: 300: English 5K 4 3 2 1 0: 1 ",
                 {result("Tester", 500, 300, "English 5K", {4, 3, 2, 1, 0, 1})}},
        LineCase{"all_no",
                 "Tester: 0: 0: English 5K 0 0 0 0 0: 0 ",
                 {result("Tester", 0, 0, "English 5K", {0, 0, 0, 0, 0, 0})}},
        LineCase{"name_with_colon_blank",
                 "Dr: Who: 100: 100: English 5K 1 1 0 0 0: 0 ",
                 {result("Dr: Who", 100, 100, "English 5K", {1, 1, 0, 0, 0, 0})}},
        LineCase{"name_that_looks_like_scores",
                 "A: 1: 2: B: 150: 150: Svensk 5k 1 1 1 0 0: 0 ",
                 {result("A: 1: 2: B", 150, 150, "Svensk 5k", {1, 1, 1, 0, 0, 0})}},
        LineCase{"name_ending_in_a_number",
                 "Class: 7: 50: 50: English 5K 1 0 0 0 0: 0 ",
                 {result("Class: 7", 50, 50, "English 5K", {1, 0, 0, 0, 0, 0})}},
        LineCase{"accented_bytes_kept",
                 "Jos\xE9 Mar\xED"
                 "a: 250: 200: Fran\xE7"
                 "ais 5Kv 2 1 1 1 0: 1 ",
                 {result("Jos\xE9 Mar\xED"
                         "a",
                         250, 200,
                         "Fran\xE7"
                         "ais 5Kv",
                         {2, 1, 1, 1, 0, 1})}},
        LineCase{"no_trailing_blank",
                 "Tester: 500: 300: English 5K 4 3 2 1 0: 1",
                 {result("Tester", 500, 300, "English 5K", {4, 3, 2, 1, 0, 1})}},
        LineCase{"name_a_single_blank",
                 " : 0: 0: Castellano 5Kv 0 0 0 0 0: 0 ",
                 {result(" ", 0, 0, "Castellano 5Kv", {0, 0, 0, 0, 0, 0})}},
        LineCase{"empty_name",
                 ": 0: 0: Portugues 5K 0 0 0 0 0: 0 ",
                 {result("", 0, 0, "Portugues 5K", {0, 0, 0, 0, 0, 0})}},
        LineCase{"count_above_20",
                 "Big: 1000: 1000: English 5K 25 0 0 0 0: 5 ",
                 {result("Big", 1000, 1000, "English 5K", {25, 0, 0, 0, 0, 5})}},
        LineCase{"stored_scores_taken_as_written",
                 "T: 999: 7: English 5K 1 0 0 0 0: 0 ",
                 {result("T", 999, 7, "English 5K", {1, 0, 0, 0, 0, 0})}},
        // A data file whose last line had no line end gets the next result joined to it.
        LineCase{"joined",
                 "A: 500: 300: English 5K 4 3 2 1 0: 1 B: 0: 0: English 5K 0 0 0 0 0: 0 ",
                 {result("A", 500, 300, "English 5K", {4, 3, 2, 1, 0, 1}),
                  result("B", 0, 0, "English 5K", {0, 0, 0, 0, 0, 0})}},
        LineCase{"joined_name_with_colon",
                 "Dr: A: 50: 50: English 5K 1 0 0 0 0: 0 Dr: B: 0: 0: Svensk 5k 0 0 0 0 0: 0 ",
                 {result("Dr: A", 50, 50, "English 5K", {1, 0, 0, 0, 0, 0}),
                  result("Dr: B", 0, 0, "Svensk 5k", {0, 0, 0, 0, 0, 0})}},
        LineCase{"three_joined",
                 "A: 0: 0: Svensk 5k 0 0 0 0 0: 0 B: 50: 50: Portugues 5Kv 1 0 0 0 0: 0 C: 100: "
                 "100: Castellano 5K 1 1 0 0 0: 0 ",
                 {result("A", 0, 0, "Svensk 5k", {0, 0, 0, 0, 0, 0}),
                  result("B", 50, 50, "Portugues 5Kv", {1, 0, 0, 0, 0, 0}),
                  result("C", 100, 100, "Castellano 5K", {1, 1, 0, 0, 0, 0})}},
        LineCase{"joined_in_utf8",
                 "A: 0: 0: Fran\u00E7ais 5Kv 0 0 0 0 0: 0 B: 0: 0: English 5K 0 0 0 0 0: 0 ",
                 {result("A", 0, 0, "Fran\u00E7ais 5Kv", {0, 0, 0, 0, 0, 0}),
                  result("B", 0, 0, "English 5K", {0, 0, 0, 0, 0, 0})}},
        // Only results that name the test's lists are taken apart; anything else is a name.
        LineCase{"not_joined_with_another_list",
                 "A: 0: 0: L 0 0 0 0 0: 0 B: 50: 50: English 5K 1 0 0 0 0: 0 ",
                 {result("A: 0: 0: L 0 0 0 0 0: 0 B", 50, 50, "English 5K", {1, 0, 0, 0, 0, 0})}},
        LineCase{"not_joined_when_the_last_list_is_another",
                 "A: 0: 0: English 5K 0 0 0 0 0: 0 B: 50: 50: L 1 0 0 0 0: 0 ",
                 {result("A: 0: 0: English 5K 0 0 0 0 0: 0 B", 50, 50, "L", {1, 0, 0, 0, 0, 0})}},
        LineCase{"not_joined_without_the_closing_blank",
                 "A: 0: 0: English 5K 0 0 0 0 0: 0B: 50: 50: English 5K 1 0 0 0 0: 0 ",
                 {result("A: 0: 0: English 5K 0 0 0 0 0: 0B", 50, 50, "English 5K",
                         {1, 0, 0, 0, 0, 0})}},
        // Text without a line end before a result cannot be told from the name.
        LineCase{"note_joined_to_a_name",
                 "notesTester: 0: 0: English 5K 0 0 0 0 0: 0 ",
                 {result("notesTester", 0, 0, "English 5K", {0, 0, 0, 0, 0, 0})}},
        LineCase{"garbage", "hello world", {}, "control count"},
        LineCase{
            "header_like", "name: raw: adjusted: list t1 t2 t3 t4 t5: t0 ", {}, "control count"},
        LineCase{"four_band_counts", "T: 0: 0: English 5K 0 0 0 0: 0 ", {}, "five band counts"},
        LineCase{"negative_count", "T: 0: 0: English 5K -1 0 0 0 0: 0 ", {}, "five band counts"},
        LineCase{"count_too_large",
                 "T: 0: 0: English 5K 99999999999 0 0 0 0: 0 ",
                 {},
                 "five band counts"},
        LineCase{"score_not_a_number", "T: x: 0: English 5K 0 0 0 0 0: 0 ", {}, "<raw>"},
        LineCase{"scores_missing", "English 5K 0 0 0 0 0: 0 ", {}, "<raw>"},
        LineCase{
            "blank_before_colon", "T: 0: 0: English 5K 0 0 0 0 0 : 0 ", {}, "five band counts"}),
    quorvel::testing::caseLabel);

// The last ": " before the list is searched for several bytes at a time: a list name of any
// length, with a colon of its own, and a name with ": " in it are each read whole.
TEST(ParseLineLengths, ListAndNameOfAnyLength) {
    for (std::size_t listLength = 1; listLength <= 40; ++listLength) {
        for (std::size_t nameLength = 0; nameLength <= 20; ++nameLength) {
            std::string list(listLength, 'L');
            list[listLength / 2] = ':';
            std::string name(nameLength, 'n');
            if (nameLength >= 4) {
                name.replace(1, 2, ": ");
            }
            const std::string line = name + ": 150: 100: " + list + " 1 1 1 0 0: 0 ";
            const LineParse parse = parseLine(line);
            ASSERT_EQ(parse.results,
                      (std::vector{result(name, 150, 100, list, {1, 1, 1, 0, 0, 0})}))
                << line;
        }
    }
}
