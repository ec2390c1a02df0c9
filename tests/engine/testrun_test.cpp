// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/error.h"
#include "quorvel/testing/cases.h"
#include "quorvel/testing/fake_clock.h"
#include "quorvel/testing/fake_view.h"
#include "quorvel/testing/steps.h"
#include "quorvel/testing/temp_dir.h"
#include "quorvel/testing/word_files.h"
#include "quorvel/testrun.h"
#include "quorvel/wordfile.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace quorvel;
using namespace quorvel::testing;

class TestRunTest : public ::testing::Test {
protected:
    TempDir dir;
    FakeView view;
    FakeClock clock;
    TestRun run{view, clock, dir.path()};

    void writeList(int index, std::string_view text) {
        quorvel::testing::writeList(dir.path(), index, text);
    }
};

TEST_F(TestRunTest, StartAsksTheWindowToLeaveSetUp) {
    writeList(0, wordFileText(100));
    run.idok();
    EXPECT_EQ(view.log,
              (std::vector<std::string>{"enable nextwd", "disable id", "disable wdfiles",
                                        "disable code", "disable idok", "text phase=\xF0"}));
    EXPECT_EQ(run.state().Header, "English 5K");
    EXPECT_EQ(run.state().phase, glyph::ready);
}

// The worked example: Tester, English 5K, counts 4 3 2 1 0 and one false alarm.
TEST_F(TestRunTest, WholeTestGivesTheResultLineAndScores) {
    writeList(0, wordFileText(100));
    writeFile(dir.path() / "quorvel_dat.txt", "");
    std::array<int, 6> wanted{1, 4, 3, 2, 1, 0};
    const auto shown = takeTest(run, [&](int level) { return wanted[level]-- > 0; });

    EXPECT_EQ(shown.size(), 120u);
    EXPECT_EQ(view.texts[Caption::rawscore], "500");
    EXPECT_EQ(view.texts[Caption::adjscore], "300");
    EXPECT_EQ(run.state().savedata, "Tester: 500: 300: English 5K 4 3 2 1 0: 1 ");
    EXPECT_EQ(readFile(dir.path() / "quorvel_dat.txt"),
              "Tester: 500: 300: English 5K 4 3 2 1 0: 1 \r\n");
    EXPECT_EQ(run.state().nextwd, 121);
    EXPECT_TRUE(view.timerOn);
    // The gauges keep the counts before adjustment.
    EXPECT_EQ(view.gauges, (std::array<int, 6>{1, 4, 3, 2, 1, 0}));
}

// Each of the first 100 lines holds every level once, so all yes fills every gauge.
TEST_F(TestRunTest, AllYesAndAllNo) {
    writeList(0, wordFileText(100));
    const auto shown = takeTest(run, [](int) { return true; });
    EXPECT_EQ(run.state().lvText, (std::array<std::string, 6>{"20", "20", "20", "20", "20", "20"}));
    EXPECT_EQ(run.state().savedata, "Tester: 5000: 0: English 5K 20 20 20 20 20: 20 ");
    // Twenty distinct lines from the first hundred, every item once.
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 120u);

    FakeView view2;
    TestRun run2(view2, clock, dir.path());
    view2.idTextValue = " ";
    takeTest(run2, [](int) { return false; });
    EXPECT_EQ(run2.state().savedata, " : 0: 0: English 5K 0 0 0 0 0: 0 ");
    EXPECT_EQ(view2.texts[Caption::rawscore], "0");
}

// Gauges catch up once per set, before items 1, 7, ..., 115, then before and within finish.
TEST_F(TestRunTest, GaugesRefreshOncePerSet) {
    writeList(0, wordFileText(100));
    run.idok();
    const auto gaugeCalls = [&] {
        return std::count_if(view.log.begin(), view.log.end(),
                             [](const auto& e) { return e.rfind("gauge", 0) == 0; });
    };
    run.nextwd();
    EXPECT_EQ(gaugeCalls(), 6);
    for (int answer = 1; answer <= 120; ++answer) {
        const auto before = gaugeCalls();
        run.YES();
        const auto expected = answer == 120 ? 12 : (answer % 6 == 0 ? 6 : 0);
        ASSERT_EQ(gaugeCalls() - before, expected) << "answer " << answer;
    }
    EXPECT_EQ(run.state().lvGauge, (Counts{20, 20, 20, 20, 20, 20}));
}

// The 120th answer is counted before finish, which shows it on the gauges and in the line.
TEST_F(TestRunTest, LastAnswerCountsBeforeFinish) {
    writeList(0, wordFileText(100));
    startAndAnswerNo(run, 119);
    EXPECT_EQ(run.state().nextwd, 120);
    const int lastLevel = run.state().twordMark[0] - '0';
    view.log.clear();
    run.YES();
    EXPECT_EQ(run.state().nextwd, 121);
    EXPECT_EQ(view.gauges[lastLevel], 1);
    EXPECT_EQ(view.log.front(), "text tword=");
    EXPECT_NE(std::find(view.log.begin(), view.log.end(), "timer on"), view.log.end());
    EXPECT_EQ(run.state().lvText[lastLevel], "1");
}

struct MarkCase {
    const char* label;
    std::string itemText;
    std::string error; // empty: the answer counts nothing and moves on
};

class LevelMarks : public TestRunTest, public ::testing::WithParamInterface<MarkCase> {};

// A mark that is no number stops YES without counting or moving on; NO still moves on.
TEST_P(LevelMarks, YesOnAnOddMark) {
    std::string line;
    for (int k = 0; k < 6; ++k) {
        line += GetParam().itemText;
    }
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += line + "\r\n";
    }
    writeList(0, text);
    run.idok();
    run.nextwd();
    EXPECT_EQ(errorOf([&] { run.YES(); }),
              GetParam().error.empty() ? "(no error)" : GetParam().error);
    EXPECT_EQ(run.state().lv, (Counts{}));
    EXPECT_EQ(run.state().nextwd, GetParam().error.empty() ? 2 : 1);
    if (!GetParam().error.empty()) {
        EXPECT_EQ(errorOf([&] { run.YES(); }), GetParam().error);
        run.NO();
        EXPECT_EQ(run.state().nextwd, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Marks, LevelMarks,
    ::testing::Values(MarkCase{"empty_item", "", "'' is not a valid integer value"},
                      MarkCase{"blank_mark", " word          ", "' ' is not a valid integer value"},
                      MarkCase{"letter", "xword          ", "'x' is not a valid integer value"},
                      MarkCase{"sign", "-1             ", "'-' is not a valid integer value"},
                      MarkCase{"six", "6word          ", ""},
                      MarkCase{"nine", "9word          ", ""}),
    quorvel::testing::caseLabel);

// A failed start leaves Set-up and the store untouched; another list then starts normally.
TEST_F(TestRunTest, FailedStartThenRetry) {
    EXPECT_EQ(errorOf([&] { run.idok(); }), "Cannot open file quorvel_res/english5k.txt");
    EXPECT_TRUE(view.log.empty());
    EXPECT_EQ(run.state().phase, glyph::setUp);
    EXPECT_EQ(run.state().wlist.count(), 0);

    writeList(3, wordFileText(100));
    view.listIndexValue = 3;
    view.listTextValue = "Castellano 5K";
    run.idok();
    EXPECT_EQ(run.state().Header, "Castellano 5K");
    EXPECT_EQ(run.state().wlist.count(), 100);
    EXPECT_TRUE(view.isEnabled(Switchable::nextwd));
}

TEST_F(TestRunTest, SecondLoadReplacesTheStore) {
    writeList(0, wordFileText(120));
    run.idok();
    writeList(0, wordFileText(100));
    run.idok();
    EXPECT_EQ(run.state().wlist.count(), 100);
}

// A list of 150 lines behaves as one of 100: its last 50 lines never appear.
TEST_F(TestRunTest, LinesAfterTheHundredthAreNeverUsed) {
    writeList(0, wordFileText(150));
    for (unsigned seed : {0u, 1u, 86399999u, 12345678u}) {
        clock.value = seed;
        FakeView v;
        TestRun r(v, clock, dir.path());
        r.idok();
        for (int i = 0; i < 20; ++i) {
            const std::string line = r.state().wlist.get(i);
            ASSERT_LT(std::stoi(line.substr(2)), 100) << line;
        }
    }
}

// A short list is no reason to crash: empty lines become sets of empty items.
TEST_F(TestRunTest, ShortListRunsToTheEndWithNo) {
    writeList(0, wordFileText(10));
    run.idok();
    run.nextwd();
    while (run.state().nextwd <= 120) {
        if (run.state().twordMark.empty()) {
            EXPECT_EQ(errorOf([&] { run.YES(); }), "'' is not a valid integer value");
            run.NO();
        } else {
            run.YES();
        }
    }
    EXPECT_TRUE(view.hidden.contains(Hideable::Panel2));
}

// A code repeats a test item for item; the default code leaves it to the clock.
TEST_F(TestRunTest, CodeSeedsTheShuffles) {
    writeList(0, wordFileText(100));
    const auto order = [&](int code, unsigned clockValue) {
        FakeView v;
        v.codeValueValue = code;
        FakeClock c;
        c.value = clockValue;
        TestRun r(v, c, dir.path());
        return takeTest(r, [](int) { return false; });
    };
    const auto first = order(1234, 1);
    EXPECT_EQ(first.size(), 120u);
    EXPECT_EQ(order(1234, 99999), first);
    EXPECT_NE(order(4321, 1), first);
    EXPECT_EQ(order(0, 1), order(0, 2));
    EXPECT_EQ(order(9999, 1234), first);
    EXPECT_NE(order(9999, 1235), first);
}

struct FinishFailure {
    const char* label;
    std::function<void(FakeView&, const std::filesystem::path& dir)> arrange;
    std::string error;
    bool scoresShown; // whether finish got as far as the scores before the failure
};

class FinishFailures : public TestRunTest, public ::testing::WithParamInterface<FinishFailure> {};

// Without a timer finish stops at once: no scores, panel still up, nothing saved. A failing
// data file ends it after the scores are up.
TEST_P(FinishFailures, StopFinishWhereTheyHappen) {
    writeList(0, wordFileText(100));
    GetParam().arrange(view, dir.path());
    startAndAnswerNo(run, 119);
    EXPECT_EQ(errorOf([&] { run.NO(); }), GetParam().error);
    EXPECT_EQ(view.ended(), GetParam().scoresShown);
    EXPECT_EQ(view.timerOn, GetParam().scoresShown);
    EXPECT_EQ(view.texts.contains(Caption::rawscore), GetParam().scoresShown);
    EXPECT_EQ(view.texts.contains(Caption::adjscore), GetParam().scoresShown);
    if (!GetParam().scoresShown) {
        EXPECT_EQ(readFile(dir.path() / "quorvel_dat.txt"), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Finish, FinishFailures,
    ::testing::Values(FinishFailure{"no_timer",
                                    [](FakeView& view, const std::filesystem::path& dir) {
                                        view.timerFails = true;
                                        writeFile(dir / "quorvel_dat.txt", "");
                                    },
                                    "Not enough timers available", false}),
    quorvel::testing::caseLabel);

#ifndef _WIN32 // a full device as the data file
INSTANTIATE_TEST_SUITE_P(
    DataFile, FinishFailures,
    ::testing::Values(FinishFailure{"full_disk",
                                    [](FakeView&, const std::filesystem::path& dir) {
                                        std::filesystem::create_symlink("/dev/full",
                                                                        dir / "quorvel_dat.txt");
                                    },
                                    "I/O error 28", true}),
    quorvel::testing::caseLabel);
#endif

// The set is shown from store entry 5 down to 0 after six swaps with draws of range 6.
TEST_F(TestRunTest, SetOrderFollowsTheRandomSource) {
    writeList(0, wordFileText(100));
    view.codeValueValue = 0;
    run.idok();
    // Replay the start shuffle and the first set's shuffle.
    RandomSource random(0);
    LineStore words = LineStore::fromText(wordFileText(100));
    for (int i = 0; i < 50; ++i) {
        words.swap(i, random.draw(100));
    }
    LineStore set;
    const std::string line = words.get(0);
    for (int k = 0; k < 6; ++k) {
        set.append(line.substr(static_cast<std::size_t>(k * 15), 15));
    }
    for (int i = 0; i < 6; ++i) {
        set.swap(i, random.draw(6));
    }
    run.nextwd();
    for (int k = 5; k >= 0; --k) {
        EXPECT_EQ(run.state().tword, split(set.get(k)).word);
        run.NO();
    }
}
