// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/item_analysis.h"
#include "cli/cli.h"
#include "input/data_file.h"
#include "output/csv/items_csv.h"
#include "output/html/items_html.h"
#include "quorvel/testing/temp_dir.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

using namespace quorvel::report;

namespace {

constexpr std::string_view header =
    "test_id\tfinished_utc\tname\tlist\tcode\tposition\tline\tslot\tlevel\titem\tanswer\trt_ms\n";

// One generated test: positions 1 to 100 are the words "w1".."w100" of the bands 1k..5k (20
// each, in order), 101 to 120 the pseudowords "p1".."p20"; `yes(position)` gives each answer
// and every answer takes 100 x its level + 7 ms (controls 900 + 7).
ItemTest generated(int number, const std::string& list, const std::function<bool(int)>& yes) {
    ItemTest test;
    test.file = "items.tsv";
    test.testId = std::string(30, '0') + (number < 10 ? "0" : "") + std::to_string(number);
    test.finishedUtc = "2026-12-15T09:" + std::string(number < 10 ? "0" : "") +
                       std::to_string(number) + ":00.000Z";
    test.name = "Candidate " + std::to_string(number);
    test.list = list;
    test.code = 9999;
    for (int p = 1; p <= 120; ++p) {
        const bool word = p <= 100;
        const int level = word ? (p - 1) / 20 + 1 : 0;
        test.answers.push_back({p, (p - 1) / 6 + 1, (p - 1) % 6 + 1, std::to_string(level),
                                (word ? "w" : "p") + std::to_string(word ? p : p - 100), yes(p),
                                (level == 0 ? 900 : 100 * level) + 7});
    }
    return test;
}

std::string rowsOf(const ItemTest& test) {
    std::string rows;
    for (const auto& a : test.answers) {
        rows += test.testId + "\t" + test.finishedUtc + "\t" + test.name + "\t" + test.list + "\t" +
                std::to_string(test.code) + "\t" + std::to_string(a.position) + "\t" +
                std::to_string(a.line) + "\t" + std::to_string(a.slot) + "\t" + a.level + "\t" +
                a.item + "\t" + (a.yes ? "yes" : "no") + "\t" + std::to_string(a.rtMs) + "\n";
    }
    return rows;
}

const ItemStat& statOf(const ListItems& list, const std::string& item) {
    for (const auto& stat : list.items) {
        if (stat.item == item) {
            return stat;
        }
    }
    throw std::runtime_error("no item " + item);
}

Record resultFor(const ItemTest& test) {
    Record record;
    record.file = "quorvel_dat.txt";
    record.line = 1;
    record.result.name = test.name;
    record.result.listName = test.list;
    record.result.counts = test.counts();
    const auto scores = quorvel::scoresOf(record.result.counts);
    record.result.storedRaw = static_cast<int>(scores.raw);
    record.result.storedAdjusted = static_cast<int>(scores.adjusted);
    return record;
}

} // namespace

TEST(ItemsStatistics, CorrelationSplitHalfAndMedian) {
    const std::vector<int> answers{1, 1, 0, 0};
    const std::vector<double> scores{4, 3, 2, 1};
    EXPECT_NEAR(*pointBiserial(answers, scores), 2 / std::sqrt(5.0), 1e-12);
    EXPECT_FALSE(pointBiserial(std::vector<int>{1, 1, 1, 1}, scores));
    EXPECT_FALSE(pointBiserial(answers, std::vector<double>{3, 3, 3, 3}));

    // Item-rest by hand: four tests right on items (1 1 1), (1 1 0), (1 0 0), (0 0 0). Item 1
    // against the rest (2 1 0 0): deviations (.25 .25 .25 -.75) and (1.25 .25 -.75 -.75),
    // products .75, squares .75 and 2.75, so r = .75 / sqrt(.75 x 2.75) = sqrt(3/11).
    EXPECT_NEAR(*pointBiserial(std::vector<int>{1, 1, 1, 0}, std::vector<double>{2, 1, 0, 0}),
                std::sqrt(3.0 / 11), 1e-12);

    // Split-half by hand: halves (1 2 3 4 5) and (2 1 4 3 5) have deviations (-2 -1 0 1 2) and
    // (-1 -2 1 0 2), products 8, squares 10 and 10: r = .8, and Spearman-Brown gives
    // 1.6 / 1.8 = 8/9. The wholes (3 3 7 7 10) have SD 3 (squares 36 over 4), so the SEM is
    // 3 sqrt(1/9) = 1.
    const std::vector<double> first{1, 2, 3, 4, 5};
    const std::vector<double> second{2, 1, 4, 3, 5};
    const std::vector<double> whole{3, 3, 7, 7, 10};
    const auto r = splitHalf(first, second, whole);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->halfCorrelation, 0.8, 1e-12);
    EXPECT_NEAR(r->reliability, 8.0 / 9, 1e-12);
    EXPECT_NEAR(r->sem, 1.0, 1e-12);
    EXPECT_FALSE(splitHalf(first, std::vector<double>(5, 2.0), whole));
    EXPECT_FALSE(splitHalf(std::span(first).first(1), std::span(second).first(1), whole));

    EXPECT_EQ(median({5, 1, 3}), 3);
    EXPECT_EQ(median({4, 1, 3, 10}), 3.5);
    EXPECT_FALSE(median({}));
}

namespace {

// A test as the program gives it: set s (positions 6s + 1 to 6s + 6) holds the bands 1k to 5k
// and then a control item. The first `hits[h]` words of the odd (h = 0: sets 1, 3, ...) or
// even (h = 1) sets are answered yes, and the first `falseAlarms[h]` control items.
ItemTest inSets(int number, std::array<int, 2> hits, std::array<int, 2> falseAlarms) {
    ItemTest test;
    test.file = "items.tsv";
    test.testId = "t" + std::to_string(number);
    test.finishedUtc = "2026-12-15T10:00:00.000Z";
    test.name = "C" + std::to_string(number);
    test.list = "English 5K";
    std::array<int, 2> words{};
    std::array<int, 2> controls{};
    for (int p = 1; p <= 120; ++p) {
        const int set = (p - 1) / 6;
        const int level = (p - 1) % 6 == 5 ? 0 : (p - 1) % 6 + 1;
        const auto half = static_cast<std::size_t>(set % 2);
        const bool yes =
            level > 0 ? words[half]++ < hits[half] : controls[half]++ < falseAlarms[half];
        test.answers.push_back({p, set + 1, (p - 1) % 6 + 1, std::to_string(level),
                                "i" + std::to_string(p), yes, 500});
    }
    return test;
}

} // namespace

// The half scores of one test, worked by hand: odd sets 11 hits (3 2 2 2 2 over the bands)
// and 1 false alarm; even sets 12 hits (3 3 2 2 2), none.
TEST(ItemsStatistics, HalfScoresByHand) {
    const auto scores = halfScores(inSets(1, {11, 12}, {1, 0}));
    EXPECT_EQ(scores.raw, (std::array<double, 3>{550, 600, 1150}));
    // Odd: 50 x (2 + 1 + 1 + 1 + 1); even: 50 x 12; whole: counts 6 5 4 4 4 less 1 each.
    EXPECT_EQ(scores.adjusted, (std::array<double, 3>{300, 600, 900}));
    // Right answers: hits and the control items answered no, 11 + 9, 12 + 10.
    EXPECT_EQ(scores.right, (std::array<double, 3>{20, 22, 42}));
}

// Ten tests whose halves hold the hits (11 12 13 14 15) and (12 11 14 13 15), twice over, and
// no false alarm: r = .8 as above, reliability 8/9 for every score, and the wholes
// (23 23 27 27 30, twice) have SD sqrt(72 / 9), so the SEM is sqrt(8) / 3 right answers, and
// 50 times that in words.
TEST(ItemsStatistics, SplitHalfPerListByHand) {
    std::vector<ItemTest> tests;
    const std::array<std::array<int, 2>, 5> halves{
        {{11, 12}, {12, 11}, {13, 14}, {14, 13}, {15, 15}}};
    for (int copy = 0; copy < 2; ++copy) {
        for (const auto& h : halves) {
            tests.push_back(inSets(static_cast<int>(tests.size()), h, {0, 0}));
        }
    }
    auto analysis = analyseItems(std::span(tests).first(9), {});
    EXPECT_FALSE(analysis.lists[0].rightReliability); // from ten valid tests on
    analysis = analyseItems(tests, {});
    const auto& list = analysis.lists[0];
    EXPECT_EQ(list.validTests, 10);
    for (const auto* r :
         {&list.rawReliability, &list.adjustedReliability, &list.rightReliability}) {
        ASSERT_TRUE(*r);
        EXPECT_NEAR((*r)->halfCorrelation, 0.8, 1e-12);
        EXPECT_NEAR((*r)->reliability, 8.0 / 9, 1e-12);
    }
    EXPECT_NEAR(list.rightReliability->sem, std::sqrt(8.0) / 3, 1e-12);
    EXPECT_NEAR(list.rawReliability->sem, 50 * std::sqrt(8.0) / 3, 1e-9);
    EXPECT_NEAR(list.adjustedReliability->sem, 50 * std::sqrt(8.0) / 3, 1e-9);

    // An invalid test (every answer no) is left out of every figure.
    tests.push_back(inSets(99, {0, 0}, {0, 0}));
    analysis = analyseItems(tests, {});
    EXPECT_EQ(analysis.lists[0].tests, 11);
    EXPECT_EQ(analysis.lists[0].validTests, 10);
    EXPECT_NEAR(analysis.lists[0].rightReliability->reliability, 8.0 / 9, 1e-12);
}

TEST(ItemsReader, ReadsTestsWhateverTheColumnOrderAndLineEnds) {
    const auto a = generated(1, "English 5K", [](int p) { return p % 2 == 0; });
    const auto b = generated(2,
                             "Fran\xC3\xA7"
                             "ais 5K",
                             [](int p) { return p < 50; });
    // b's columns are given in another order by a header of their own, with CR LF line ends.
    std::string reordered =
        "answer\trt_ms\ttest_id\tfinished_utc\tname\tlist\tcode\tposition\tline\tslot\tlevel\titem"
        "\r\n";
    for (const auto& ans : b.answers) {
        reordered += std::string(ans.yes ? "yes" : "no") + "\t" + std::to_string(ans.rtMs) + "\t" +
                     b.testId + "\t" + b.finishedUtc + "\t" + b.name + "\t" + b.list + "\t9999\t" +
                     std::to_string(ans.position) + "\t" + std::to_string(ans.line) + "\t" +
                     std::to_string(ans.slot) + "\t" + ans.level + "\t" + ans.item + "\r\n";
    }
    const auto file =
        readItemsFile("\xEF\xBB\xBF" + std::string(header) + rowsOf(a) + reordered, "items.tsv");
    EXPECT_TRUE(file.diagnostics.empty());
    ASSERT_EQ(file.tests.size(), 2u);
    EXPECT_EQ(file.tests[0].answers, a.answers);
    EXPECT_EQ(file.tests[0].line, 2);
    EXPECT_EQ(file.tests[1].list, b.list);
    EXPECT_EQ(file.tests[1].answers, b.answers);
    EXPECT_EQ(file.tests[1].counts(), b.counts());
}

TEST(ItemsReader, IncompleteBrokenAndRepeatedTestsAreReported) {
    const auto a = generated(1, "L", [](int) { return true; });
    auto cut = generated(2, "L", [](int) { return true; });
    cut.answers.pop_back(); // quit half-way cannot write this, but a file cut short can
    auto twice = generated(3, "L", [](int) { return true; });
    std::string broken = rowsOf(twice);
    broken.replace(broken.find("\tyes\t"), 5, "\tmaybe\t");

    const auto file = readItemsFile(std::string(header) + rowsOf(a) + rowsOf(cut) + broken +
                                        rowsOf(a) + "short\trow\n",
                                    "items.tsv");
    ASSERT_EQ(file.tests.size(), 1u);
    EXPECT_EQ(file.tests[0].testId, a.testId);
    std::vector<std::string> messages;
    for (const auto& d : file.diagnostics) {
        messages.push_back(describe(d));
    }
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "items.tsv:122: test " + cut.testId + " skipped: it has 119 of the 120 answers",
                  "items.tsv:241: row skipped: answer is neither yes nor no",
                  "items.tsv:242: test " + twice.testId + " skipped: its rows disagree",
                  "items.tsv:361: test " + a.testId + " skipped: read already",
                  "items.tsv:481: row skipped: 2 columns"}));
}

// Twelve candidates; candidate i (0..11) says yes to the first 10 + 5 i words, so each word's
// share of yes and its correlation with the score are known, and to the pseudoword p_j when
// i < rank(j), so that p7 is taken for a word most often, then p3, then the rest.
class ItemsAnalysis : public ::testing::Test {
protected:
    static int falseAlarms(int j) { return j == 7 ? 9 : j == 3 ? 6 : j == 11 ? 4 : 0; }

    std::vector<ItemTest> tests = [] {
        std::vector<ItemTest> made;
        for (int i = 0; i < 12; ++i) {
            made.push_back(generated(i, "English 5K", [i](int p) {
                return p <= 100 ? p <= 10 + 5 * i : i < falseAlarms(p - 100);
            }));
        }
        return made;
    }();
};

TEST_F(ItemsAnalysis, SharesCorrelationsRankingReliabilityAndTimes) {
    const auto analysis = analyseItems(tests, {});
    ASSERT_EQ(analysis.lists.size(), 1u);
    const auto& list = analysis.lists[0];
    EXPECT_EQ(list.tests, 12);
    ASSERT_EQ(list.items.size(), 120u);
    EXPECT_EQ(list.items.front().item, "w1");
    EXPECT_EQ(list.items.back().level, "0");

    EXPECT_EQ(statOf(list, "w10").yes, 12);
    EXPECT_EQ(statOf(list, "w11").yes, 11);
    EXPECT_DOUBLE_EQ(statOf(list, "w60").yesShare(), 2.0 / 12);
    EXPECT_EQ(statOf(list, "w60").line, 10);
    EXPECT_EQ(statOf(list, "w60").slot, 6);
    EXPECT_FALSE(statOf(list, "w10").itemRest); // everybody said yes
    // w11 (yes for candidates 1..11) and p7 (yes for 0..8) against the rest of each test's
    // right answers.
    const auto itemRest = [&](std::size_t position, bool word) {
        std::vector<int> right;
        std::vector<double> rest;
        for (const auto& test : tests) {
            int total = 0;
            for (const auto& a : test.answers) {
                total += (a.level != "0") == a.yes ? 1 : 0;
            }
            right.push_back(test.answers[position].yes == word ? 1 : 0);
            rest.push_back(total - right.back());
        }
        return *pointBiserial(right, rest);
    };
    EXPECT_NEAR(*statOf(list, "w11").itemRest, itemRest(10, true), 1e-12);
    EXPECT_GT(*statOf(list, "w11").itemRest, 0.2);
    // Controls are included: the able candidates reject p7, so it goes with the test.
    EXPECT_NEAR(*statOf(list, "p7").itemRest, itemRest(106, false), 1e-12);
    EXPECT_GT(*statOf(list, "p7").itemRest, 0.2);

    ASSERT_EQ(list.pseudowordsByFalseAlarm.size(), 20u);
    EXPECT_EQ(list.pseudowordsByFalseAlarm[0].item, "p7");
    EXPECT_EQ(list.pseudowordsByFalseAlarm[0].yes, 9);
    EXPECT_EQ(list.pseudowordsByFalseAlarm[1].item, "p3");
    EXPECT_EQ(list.pseudowordsByFalseAlarm[2].item, "p11");

    EXPECT_EQ(list.medianRtMs[0], 907);
    EXPECT_EQ(list.medianRtMs[1], 107);
    EXPECT_EQ(list.medianRtMs[5], 507);
    EXPECT_TRUE(list.rawReliability);
    EXPECT_TRUE(list.adjustedReliability);
    EXPECT_TRUE(list.rightReliability);
}

// Control items are ranked by the lower end of their Wilson interval, and only once seen
// often enough: 2 of 2 is less sure than 9 of 12 and is not ranked at all.
TEST_F(ItemsAnalysis, ControlsRankedBySureness) {
    auto few = generated(20, "English 5K", [](int p) { return p <= 30 || p == 120; });
    few.answers[119].item = "rare";
    auto again = generated(21, "English 5K", [](int p) { return p <= 40 || p == 120; });
    again.answers[119].item = "rare";
    tests.push_back(few);
    tests.push_back(again);
    const ItemAnalysis analysis = analyseItems(tests, {});
    const auto& list = analysis.lists[0];
    EXPECT_EQ(statOf(list, "rare").yes, 2);
    EXPECT_DOUBLE_EQ(statOf(list, "rare").yesShare(), 1.0);
    EXPECT_EQ(list.pseudowordsByFalseAlarm.front().item, "p7");
    for (const auto& stat : list.pseudowordsByFalseAlarm) {
        EXPECT_NE(stat.item, "rare");
        EXPECT_GE(stat.answers, minimumAnswersToRank);
    }
    // 9 of 14 answers now (the two new tests answer p7 no): Wilson's lower end by hand,
    // (9 + z^2/2 - z sqrt(9 x 5 / 14 + z^2 / 4)) / (14 + z^2).
    const double z = 1.959963984540054;
    EXPECT_NEAR(list.pseudowordsByFalseAlarm.front().yesShareLow(),
                (9 + z * z / 2 - z * std::sqrt(9.0 * 5 / 14 + z * z / 4)) / (14 + z * z), 1e-12);
}

TEST_F(ItemsAnalysis, RecordsAreCheckedAgainstResultLines) {
    std::vector<Record> results;
    for (const auto& test : tests) {
        results.push_back(resultFor(test));
    }
    std::swap(results[0], results[5]);  // the order of the data file does not matter
    results.erase(results.begin() + 1); // candidate 1 has no result line
    for (auto& record : results) {
        if (record.result.name == "Candidate 2") {
            record.result.counts[0] += 1; // one false alarm more than the items say
        }
    }
    Record stray = resultFor(tests[4]);
    stray.line = 40;
    stray.result.name = "Nobody";
    results.push_back(stray); // a result line without item rows
    const auto analysis = analyseItems(tests, results);
    ASSERT_EQ(analysis.checks.size(), 12u);
    ASSERT_EQ(analysis.withoutItems.size(), 1u);
    EXPECT_EQ(analysis.withoutItems[0]->result.name, "Nobody");
    for (const auto& check : analysis.checks) {
        const auto& name = check.test->name;
        if (name == "Candidate 1") {
            EXPECT_EQ(check.outcome, ScoreCheck::Outcome::noResultLine);
        } else if (name == "Candidate 2") {
            EXPECT_EQ(check.outcome, ScoreCheck::Outcome::differs);
            EXPECT_EQ(check.detail, "counts 20 0 0 0 0 3 in the items, 20 0 0 0 0 4 in the "
                                    "result line");
        } else {
            EXPECT_EQ(check.outcome, ScoreCheck::Outcome::agrees) << name;
            ASSERT_NE(check.result, nullptr);
            EXPECT_EQ(check.result->result.name, name);
        }
    }
    const auto html = itemsHtml(analysis);
    EXPECT_NE(html.find("10 of 12 tests agree"), std::string::npos);
    EXPECT_NE(html.find("1 has no result line"), std::string::npos);
    EXPECT_NE(html.find("1 result line has no test in the item records"), std::string::npos);
    EXPECT_NE(html.find("20 0 0 0 0 4 in the result line"), std::string::npos);
    // Each one is named, with what disagrees.
    EXPECT_NE(html.find(">Candidate 1</td><td class=\"text\">English 5K</td><td class=\"text "
                        "nowrap\">2026-12-15T09:01:00.000Z</td><td class=\"text\">no result line"),
              std::string::npos);
    EXPECT_NE(html.find(">Nobody</td>"), std::string::npos);
    EXPECT_NE(html.find("no item rows for this result line</td><td class=\"text "
                        "source\">quorvel_dat.txt:40<"),
              std::string::npos);
}

TEST_F(ItemsAnalysis, CsvAndHtml) {
    tests[0].list = "=cmd <b>";
    const auto analysis = analyseItems(tests, {});
    const auto csv = itemsCsv(analysis, {';', ',', false});
    EXPECT_TRUE(csv.starts_with("list;level;item;line;slot;answers;yes;yes_share;yes_share_low;"
                                "item_rest;false_alarm_rank;median_rt_ms\r\n"));
    EXPECT_NE(csv.find("\r\nEnglish 5K;0;p7;18;5;11;8;0,7273;0,4344;"), std::string::npos);
    EXPECT_NE(csv.find("\r\n'=cmd <b>;1;w1;1;1;1;1;1,0000;0,2065;;;107\r\n"), std::string::npos);

    const auto html = itemsHtml(analysis);
    EXPECT_NE(html.find("Items: =cmd &lt;b&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<b>\t"), std::string::npos);
    EXPECT_NE(html.find("Reliability is given from 10 valid tests on"), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"flagged\"><td>1</td><td class=\"text\">p7</td>"),
              std::string::npos);
}

TEST(ItemsCommandLine, ItemRecordsBesideDataFiles) {
    const quorvel::testing::TempDir temp;
    const auto& dir = temp.path();
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).generic_string();
    };
    const auto read = [&](const char* name) {
        std::ifstream file(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    std::string rows(header);
    std::string lines;
    for (int i = 0; i < 3; ++i) {
        // Both records keep the blank that a click on the name box leaves after the name.
        auto test = generated(i, "English 5K", [i](int p) { return p <= 10 + 5 * i; });
        test.name += ' ';
        rows += rowsOf(test);
        // Candidate 2's line says one false alarm that the items do not hold.
        lines += test.name + ": " + std::to_string(50 * (10 + 5 * i)) + ": " +
                 std::to_string(50 * (10 + 5 * i) - (i == 2 ? 250 : 0)) + ": English 5K " +
                 std::to_string(std::min(20, 10 + 5 * i)) + " " +
                 std::to_string(std::max(0, 5 * i - 10)) + " 0 0 0: " + (i == 2 ? "1" : "0") +
                 " \r\n";
    }
    const auto items = write("items.tsv", rows);
    const auto data = write("quorvel_dat.txt", lines);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const auto status = run({"--items", items, "--items-csv", (dir / "items.csv").string(),
                             "--html", (dir / "page.html").string(), data},
                            in, out, err);
    EXPECT_EQ(status, ExitCode::ok) << err.str();
    EXPECT_EQ(err.str(), items + ":242: test " + std::string(31, '0') +
                             "2 of \"Candidate 2\" (English 5K) disagrees with " + data +
                             ":3: counts 20 0 0 0 0 0 in the items, 20 0 0 0 0 1 in the result "
                             "line; scores 1000/1000 from the items, 1000/750 in the result "
                             "line\n");
    EXPECT_TRUE(read("items.csv").starts_with("\xEF\xBB\xBFlist,level,item,"));
    const auto page = read("page.html");
    EXPECT_NE(page.find("Items: English 5K"), std::string::npos);
    EXPECT_NE(page.find("2 of 3 tests agree"), std::string::npos);

    EXPECT_NE(page.find(">Candidate 2<"), std::string::npos);

    // A test without a result line and a result line without a test are named, on standard
    // error and on the page.
    const auto extra = generated(7, "English 5K", [](int p) { return p <= 20; });
    write("more.tsv", rows + rowsOf(extra));
    const auto moreItems = (dir / "more.tsv").string();
    const auto moreData =
        write("more_dat.txt", lines + "Late: 50: 50: English 5K 1 0 0 0 0: 0 \r\n");
    err.str("");
    EXPECT_EQ(
        run({"--items", moreItems, "--html", (dir / "more.html").string(), moreData}, in, out, err),
        ExitCode::ok);
    EXPECT_NE(err.str().find(moreItems + ":362: test " + extra.testId +
                             " of \"Candidate 7\" (English 5K, finished " + extra.finishedUtc +
                             ") has no result line in the data files read\n"),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find(moreData +
                             ":4: result of \"Late\" (English 5K) has no test in the item "
                             "records read\n"),
              std::string::npos)
        << err.str();
    const auto more = read("more.html");
    EXPECT_NE(more.find("2 of 4 tests agree"), std::string::npos);
    EXPECT_NE(more.find(">Candidate 7<"), std::string::npos);
    EXPECT_NE(more.find(">Late<"), std::string::npos);

    // Research pages name nobody, the disagreeing test included.
    const auto key = write("key", "a key long enough for the hash");
    EXPECT_EQ(run({"--items", items, "--pseudonymise", key, "--html", (dir / "named.html").string(),
                   data},
                  in, out, err),
              ExitCode::ok);
    EXPECT_EQ(read("named.html").find("Candidate"), std::string::npos);

    // Item records alone give their table on standard output.
    std::ostringstream alone;
    EXPECT_EQ(run({"--items", items}, in, alone, err), ExitCode::ok);
    EXPECT_EQ(alone.str(), read("items.csv"));
}
