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

TEST(ItemsStatistics, PointBiserialKr20AndMedian) {
    const std::vector<int> answers{1, 1, 0, 0};
    const std::vector<double> scores{4, 3, 2, 1};
    EXPECT_NEAR(*pointBiserial(answers, scores), 2 / std::sqrt(5.0), 1e-12);
    EXPECT_FALSE(pointBiserial(std::vector<int>{1, 1, 1, 1}, scores));
    EXPECT_FALSE(pointBiserial(answers, std::vector<double>{3, 3, 3, 3}));

    // p = .75, .5, .25: sum pq = .625; totals 3 2 1 0, variance 1.25; KR-20 = 3/2 (1 - .5).
    const std::vector<std::vector<int>> rows{{1, 1, 1}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
    const auto r = kr20(rows);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->kr20, 0.75, 1e-12);
    EXPECT_NEAR(r->sem, std::sqrt(5.0 / 3) * 0.5, 1e-12);
    EXPECT_FALSE(kr20(std::vector<std::vector<int>>{{1, 0}, {1, 0}}));

    EXPECT_EQ(median({5, 1, 3}), 3);
    EXPECT_EQ(median({4, 1, 3, 10}), 3.5);
    EXPECT_FALSE(median({}));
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
    EXPECT_FALSE(statOf(list, "w10").pointBiserial); // everybody said yes
    EXPECT_FALSE(statOf(list, "p7").pointBiserial);  // pseudowords have none
    // w11: yes for candidates 1..11; their adjusted scores follow from the design.
    std::vector<int> yes;
    std::vector<double> scores;
    for (const auto& test : tests) {
        yes.push_back(test.answers[10].yes ? 1 : 0);
        scores.push_back(double(quorvel::scoresOf(test.counts()).adjusted));
    }
    EXPECT_NEAR(*statOf(list, "w11").pointBiserial, *pointBiserial(yes, scores), 1e-12);
    EXPECT_GT(*statOf(list, "w11").pointBiserial, 0.2);

    ASSERT_EQ(list.pseudowordsByFalseAlarm.size(), 20u);
    EXPECT_EQ(list.pseudowordsByFalseAlarm[0].item, "p7");
    EXPECT_EQ(list.pseudowordsByFalseAlarm[0].yes, 9);
    EXPECT_EQ(list.pseudowordsByFalseAlarm[1].item, "p3");
    EXPECT_EQ(list.pseudowordsByFalseAlarm[2].item, "p11");

    EXPECT_EQ(list.medianRtMs[0], 907);
    EXPECT_EQ(list.medianRtMs[1], 107);
    EXPECT_EQ(list.medianRtMs[5], 507);
    EXPECT_TRUE(list.kr20);
    EXPECT_TRUE(list.sem);
}

TEST_F(ItemsAnalysis, ReliabilityFromTenTestsOn) {
    // Each candidate right on every item or wrong on every item: perfectly consistent answers.
    std::vector<ItemTest> consistent;
    for (int i = 0; i < 10; ++i) {
        consistent.push_back(generated(i, "L", [i](int p) { return (i % 2 == 0) == (p <= 100); }));
    }
    auto analysis = analyseItems(std::span(consistent).first(9), {});
    EXPECT_FALSE(analysis.lists[0].kr20);
    analysis = analyseItems(consistent, {});
    ASSERT_TRUE(analysis.lists[0].kr20);
    EXPECT_NEAR(*analysis.lists[0].kr20, 1.0, 1e-12);
    EXPECT_NEAR(*analysis.lists[0].sem, 0.0, 1e-6);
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
    const auto analysis = analyseItems(tests, results);
    ASSERT_EQ(analysis.checks.size(), 12u);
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
    EXPECT_NE(html.find("1 have no result line"), std::string::npos);
    EXPECT_NE(html.find("20 0 0 0 0 4 in the result line"), std::string::npos);
}

TEST_F(ItemsAnalysis, CsvAndHtml) {
    tests[0].list = "=cmd <b>";
    const auto analysis = analyseItems(tests, {});
    const auto csv = itemsCsv(analysis, {';', ',', false});
    EXPECT_TRUE(csv.starts_with("list;level;item;line;slot;answers;yes;yes_share;point_biserial;"
                                "false_alarm_rank;median_rt_ms\r\n"));
    EXPECT_NE(csv.find("\r\nEnglish 5K;0;p7;18;5;11;8;0,7273;;1;907\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\n'=cmd <b>;1;w1;1;1;1;1;1,0000;;;107\r\n"), std::string::npos);

    const auto html = itemsHtml(analysis);
    EXPECT_NE(html.find("Items: =cmd &lt;b&gt;"), std::string::npos);
    EXPECT_EQ(html.find("<b>\t"), std::string::npos);
    EXPECT_NE(html.find("Reliability is given from 10 tests on"), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"flagged\"><td>1</td><td class=\"text\">p7</td>"),
              std::string::npos);
}

TEST(ItemsCommandLine, ItemRecordsBesideDataFiles) {
    const quorvel::testing::TempDir temp;
    const auto& dir = temp.path();
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const auto read = [&](const char* name) {
        std::ifstream file(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    std::string rows(header);
    std::string lines;
    for (int i = 0; i < 3; ++i) {
        const auto test = generated(i, "English 5K", [i](int p) { return p <= 10 + 5 * i; });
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
    EXPECT_EQ(err.str(), items + ":242: test " + std::string(31, '0') + "2 disagrees with " + data +
                             ":3: counts 20 0 0 0 0 0 in the items, 20 0 0 0 0 1 in the result "
                             "line; scores 1000/1000 from the items, 1000/750 in the result "
                             "line\n");
    EXPECT_TRUE(read("items.csv").starts_with("\xEF\xBB\xBFlist,level,item,"));
    const auto page = read("page.html");
    EXPECT_NE(page.find("Items: English 5K"), std::string::npos);
    EXPECT_NE(page.find("2 of 3 tests agree"), std::string::npos);

    EXPECT_NE(page.find(">Candidate 2<"), std::string::npos);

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
