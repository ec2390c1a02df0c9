// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/error.h"
#include "quorvel/items.h"
#include "quorvel/testing/fake_view.h"
#include "quorvel/testing/steps.h"
#include "quorvel/testing/temp_dir.h"
#include "quorvel/testing/word_files.h"
#include "quorvel/testrun.h"
#include "quorvel/wordfile.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#ifndef _WIN32 // the appends with the system's own calls; on Windows: windows/datafile_test.cpp
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono;

namespace {

// A clock whose time stands still until the test moves it.
class StepClock final : public Clock {
public:
    std::int64_t monotonic = 1'000'000;
    system_clock::time_point utc = sys_days{2026y / 12 / 15} + 9h + 30min + 12s + 345ms;

    [[nodiscard]] unsigned utcMillisecondOfDay() const override { return 0; }
    [[nodiscard]] system_clock::time_point utcNow() const override { return utc; }
    [[nodiscard]] std::int64_t monotonicMilliseconds() const override { return monotonic; }
};

std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    if (!text.empty() && text.back() == separator) {
        parts.emplace_back();
    }
    return parts;
}

// Rows of an item record without their LF, each split into its columns.
std::vector<std::vector<std::string>> rowsOf(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : splitOn(text, '\n')) {
        if (!line.empty()) {
            rows.push_back(splitOn(line, '\t'));
        }
    }
    return rows;
}

} // namespace

TEST(ItemRecord, RowsAreUtf8WithEveryColumn) {
    const ItemTest test{"0123456789abcdef0123456789abcdef", "2026-12-15T09:30:12.345Z",
                        "Jos\xE9\tM.",
                        "Fran\xE7"
                        "ais 5K",
                        42};
    const std::vector<ItemAnswer> answers{{1, 17, 3, "2", "gar\xE7on", true, 812},
                                          {2, 1, 6, "0", "\x80pr\xEAt", false, 0}};
    EXPECT_EQ(itemRows(test, answers),
              "0123456789abcdef0123456789abcdef\t2026-12-15T09:30:12.345Z\tJos\xC3\xA9 M.\t"
              "Fran\xC3\xA7"
              "ais 5K\t42\t1\t17\t3\t2\tgar\xC3\xA7on\tyes\t812\n"
              "0123456789abcdef0123456789abcdef\t2026-12-15T09:30:12.345Z\tJos\xC3\xA9 M.\t"
              "Fran\xC3\xA7"
              "ais 5K\t42\t2\t1\t6\t0\t\xE2\x82\xACpr\xC3\xAAt\tno\t0\n");
    EXPECT_EQ(splitOn(std::string(itemsHeader), '\t').size(), 12u);
}

TEST(ItemRecord, TimeStampsAreIsoUtcWithMilliseconds) {
    EXPECT_EQ(isoUtcMilliseconds(system_clock::time_point{}), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(isoUtcMilliseconds(sys_days{2026y / 12 / 15} + 9h + 30min + 12s + 345ms),
              "2026-12-15T09:30:12.345Z");
    EXPECT_EQ(isoUtcMilliseconds(sys_days{2028y / 2 / 29} + 23h + 59min + 59s + 999ms + 999us),
              "2028-02-29T23:59:59.999Z");
}

TEST(ItemRecord, TestIdsAreRandomHex) {
    std::set<std::string> ids;
    for (int i = 0; i < 100; ++i) {
        const auto id = newTestId();
        ASSERT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 100u);
}

class ItemRecordRun : public ::testing::Test {
protected:
    TempDir dir;
    FakeView view;
    StepClock clock;
    std::filesystem::path itemsFile = dir.path() / std::string(itemsFileName);

    void writeList(int index, std::string_view text) {
        quorvel::testing::writeList(dir.path(), index, text);
    }

    struct Taken {
        std::vector<std::string> shown; // "mark word" in the order shown
        std::vector<bool> answers;      // the answers that moved the test on
    };

    // Starts and answers `count` items: a yes to every third, and the k-th item is answered
    // 300 + k ms after it appeared.
    Taken take(TestRun& run, int count = itemsPerTest) {
        Taken taken;
        run.idok();
        run.nextwd();
        for (int k = 1; k <= count; ++k) {
            taken.shown.push_back(run.state().twordMark + " " + run.state().tword);
            clock.monotonic += 300 + k;
            const bool yes = k % 3 == 0;
            taken.answers.push_back(yes);
            if (yes) {
                run.YES();
            } else {
                run.NO();
            }
        }
        return taken;
    }
};

TEST_F(ItemRecordRun, FinishedTestAppendsHeaderAndOneRowPerItem) {
    const std::string file = wordFileText(120);
    writeList(1, file);
    writeFile(itemsFile, "");
    view.listIndexValue = 1;
    view.listTextValue = "Fran\xE7"
                         "ais 5K";
    view.idTextValue = "Zo\xEB";
    view.codeValueValue = 4321;
    TestRun run(view, clock, dir.path());
    const auto taken = take(run);

    const auto text = readFile(itemsFile);
    ASSERT_TRUE(text.starts_with(std::string(itemsHeader) + "\n"));
    const auto rows = rowsOf(text);
    ASSERT_EQ(rows.size(), 121u);
    const auto lines = LineStore::fromText(file);
    std::set<std::pair<int, int>> places;
    for (std::size_t k = 1; k <= 120; ++k) {
        const auto& row = rows[k];
        ASSERT_EQ(row.size(), 12u);
        EXPECT_EQ(row[0], rows[1][0]);
        EXPECT_EQ(row[0].size(), 32u);
        EXPECT_EQ(row[1], "2026-12-15T09:30:12.345Z");
        EXPECT_EQ(row[2], "Zo\xC3\xAB");
        EXPECT_EQ(row[3], "Fran\xC3\xA7"
                          "ais 5K");
        EXPECT_EQ(row[4], "4321");
        EXPECT_EQ(row[5], std::to_string(k));
        // The line and slot point at the item on disk, which is the item that was shown.
        const int line = std::stoi(row[6]);
        const int slot = std::stoi(row[7]);
        ASSERT_GE(line, 1);
        ASSERT_LE(line, 100);
        ASSERT_GE(slot, 1);
        ASSERT_LE(slot, 6);
        places.insert({line, slot});
        const auto onDisk = split(lines.get(line - 1).substr(
            static_cast<std::size_t>((slot - 1) * itemWidth), itemWidth));
        EXPECT_EQ(row[8] + " " + row[9], onDisk.levelMark + " " + onDisk.word);
        EXPECT_EQ(row[8] + " " + row[9], taken.shown[k - 1]);
        EXPECT_EQ(row[10], taken.answers[k - 1] ? "yes" : "no");
        EXPECT_EQ(row[11], std::to_string(300 + k));
    }
    EXPECT_EQ(places.size(), 120u); // every item once
    EXPECT_EQ(run.state().savedata.substr(0, 5), "Zo\xEB: ");
}

TEST_F(ItemRecordRun, NoFileNoRecordAndUnfinishedTestLeavesNoTrace) {
    writeList(0, wordFileText(100));
    {
        TestRun run(view, clock, dir.path());
        take(run);
    }
    EXPECT_FALSE(std::filesystem::exists(itemsFile));

    std::filesystem::create_directory(itemsFile);
    {
        TestRun run(view, clock, dir.path());
        EXPECT_NO_THROW(take(run));
    }
    EXPECT_TRUE(std::filesystem::is_empty(itemsFile));
    std::filesystem::remove(itemsFile);

    writeFile(itemsFile, "");
    {
        TestRun run(view, clock, dir.path());
        take(run, 119);
        EXPECT_EQ(run.state().answers.size(), 119u);
    }
    EXPECT_EQ(readFile(itemsFile), "");
}

TEST_F(ItemRecordRun, LaterTestsAppendWithoutHeaderAndGetTheirOwnId) {
    writeList(0, wordFileText(100));
    writeFile(itemsFile, "");
    view.codeValueValue = 77; // a fixed code repeats the items, not the id
    std::vector<Taken> takes;
    for (int i = 0; i < 2; ++i) {
        TestRun run(view, clock, dir.path());
        takes.push_back(take(run));
    }
    EXPECT_EQ(takes[0].shown, takes[1].shown);
    const auto rows = rowsOf(readFile(itemsFile));
    ASSERT_EQ(rows.size(), 241u);
    EXPECT_EQ(rows[0][0], "test_id");
    EXPECT_NE(rows[1][0], rows[121][0]);
    EXPECT_EQ(rows[121][5], "1");
    EXPECT_EQ(rows[121][6], rows[1][6]);
}

// A yes that fails on an item without a level mark is not an answer; the no after it is, timed
// from the item's appearing.
TEST_F(ItemRecordRun, FailedYesIsNotRecorded) {
    std::string file;
    for (int i = 0; i < 100; ++i) {
        file += wellFormedLine(i).substr(0, 5 * itemWidth) + "\r\n"; // slot 6 is empty
    }
    writeList(0, file);
    writeFile(itemsFile, "");
    TestRun run(view, clock, dir.path());
    run.idok();
    run.nextwd();
    int failedYes = 0;
    for (int k = 1; k <= 120; ++k) {
        clock.monotonic += 100;
        if (run.state().twordMark.empty()) {
            EXPECT_THROW(run.YES(), Error);
            ++failedYes;
            clock.monotonic += 50;
            run.NO();
        } else {
            run.YES();
        }
    }
    EXPECT_EQ(failedYes, 20);
    const auto rows = rowsOf(readFile(itemsFile));
    ASSERT_EQ(rows.size(), 121u);
    int empty = 0;
    for (std::size_t k = 1; k < rows.size(); ++k) {
        if (rows[k][7] == "6") {
            ++empty;
            EXPECT_EQ(rows[k][8], "");
            EXPECT_EQ(rows[k][9], "");
            EXPECT_EQ(rows[k][10], "no");
            EXPECT_EQ(rows[k][11], "150");
        } else {
            EXPECT_EQ(rows[k][10], "yes");
            EXPECT_EQ(rows[k][11], "100");
        }
    }
    EXPECT_EQ(empty, 20);
}

// Store positions past the end of a short file hold empty lines that came from no line.
TEST_F(ItemRecordRun, ShortFileLinesPastTheEndComeFromNoLine) {
    writeList(0, wordFileText(30));
    writeFile(itemsFile, "");
    TestRun run(view, clock, dir.path());
    run.idok();
    run.nextwd();
    for (int k = 1; k <= 120; ++k) {
        run.NO();
    }
    const auto rows = rowsOf(readFile(itemsFile));
    ASSERT_EQ(rows.size(), 121u);
    for (std::size_t k = 1; k < rows.size(); ++k) {
        const int line = std::stoi(rows[k][6]);
        EXPECT_LE(line, 30);
        EXPECT_EQ(line == 0, rows[k][9].empty()) << k;
    }
}

// The item record holds the name exactly as the result line does: the same blanks for control
// characters, cut at the same length, however long the pasted text.
TEST_F(ItemRecordRun, NameAsInTheResultLine) {
    writeList(0, wordFileText(100));
    writeFile(itemsFile, "");
    writeFile(dir.path() / "quorvel_dat.txt", "");
    view.idTextValue = "Eve\x1B[31m One\x07\x7F\t" + std::string(1'500'000, 'x');
    TestRun run(view, clock, dir.path());
    take(run);

    const std::string stored = "Eve [31m One   " + std::string(maxNameLength - 15, 'x');
    EXPECT_EQ(run.state().id, stored);
    const std::string line = readFile(dir.path() / "quorvel_dat.txt");
    EXPECT_EQ(line.substr(0, stored.size() + 2), stored + ": ");
    EXPECT_LT(line.size(), 200u);
    const auto rows = rowsOf(readFile(itemsFile));
    ASSERT_EQ(rows.size(), 121u);
    for (std::size_t k = 1; k < rows.size(); ++k) {
        ASSERT_EQ(rows[k][2], stored) << k;
    }
}

TEST(ItemRecord, ControlCharactersOfEveryFieldBecomeBlanks) {
    EXPECT_EQ(itemField("a\x1B[2Jb\x07"
                        "c\x7F\r\n\x01\xE9"),
              "a [2Jb c    \xC3\xA9");
}

#ifndef _WIN32 // a symbolic link that leads nowhere as the data file
struct SaveCase {
    const char* label;
    bool dataFile;       // a data file that takes the line
    const char* items;   // what quorvel_items.tsv is: "file", "full" (/dev/full), "absent"
    const char* message; // what savedata raises, or "(no error)"
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.label;
}

class SaveMessages : public ItemRecordRun, public ::testing::WithParamInterface<SaveCase> {};

// When the result line is saved and the item rows are not, the message says so, with the
// record's file and why; it never reads like a lost result.
TEST_P(SaveMessages, SayWhatWasSaved) {
    const SaveCase& c = GetParam();
    writeList(0, wordFileText(100));
    const auto dataFile = dir.path() / "quorvel_dat.txt";
    if (c.dataFile) {
        writeFile(dataFile, "");
    }
    if (c.items == std::string("file")) {
        writeFile(itemsFile, "");
    } else if (c.items == std::string("full")) {
        std::filesystem::create_symlink("/dev/full", itemsFile);
    }
    TestRun run(view, clock, dir.path());
    EXPECT_EQ(errorOf([&] { take(run); }), c.message);
    if (c.dataFile) {
        EXPECT_EQ(readFile(dataFile), run.state().savedata + "\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveMessages,
    ::testing::Values(
        SaveCase{"both_saved", true, "file", "(no error)"},
        SaveCase{"result_saved_items_not", true, "full",
                 "The result was saved in quorvel_dat.txt, but its item rows were not saved in "
                 "quorvel_items.tsv: I/O error 28, the disk is full"},
        SaveCase{
            "no_data_file_items_not", false, "full",
            "The item rows were not saved in quorvel_items.tsv: I/O error 28, the disk is full"},
        SaveCase{"no_item_record", true, "absent", "(no error)"}),
    [](const auto& info) { return std::string(info.param.label); });

// An error on the data file ends the step before the item record is touched.
TEST_F(ItemRecordRun, DataFileErrorWritesNoItems) {
    writeList(0, wordFileText(100));
    writeFile(itemsFile, "");
    std::filesystem::create_symlink("quorvel_dat.txt", dir.path() / "quorvel_dat.txt");
    TestRun run(view, clock, dir.path());
    EXPECT_THROW(take(run), Error);
    EXPECT_EQ(readFile(itemsFile), "");
}
#endif

class ItemRecordAppend : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir.path() / std::string(itemsFileName);
    ItemTest test{"00112233445566778899aabbccddeeff", "2026-12-15T09:30:12.345Z", "Tester",
                  "English 5K", 9999};
    std::vector<ItemAnswer> answers = std::vector<ItemAnswer>(120, {1, 1, 1, "1", "word", true, 5});
};

#ifndef _WIN32
// A write that stops half-way (a full disk) leaves the file as it was, header and all, and
// says so with the data file's message.
TEST_F(ItemRecordAppend, FailedWriteIsCutBack) {
    for (const std::string& before : {std::string(), std::string(itemsHeader) + "\nx\n"}) {
        writeFile(file, before);
        AppendPolicy policy;
        policy.write = [](int fd, const void* bytes, std::size_t count) -> ssize_t {
            if (count > 1000) {
                return ::write(fd, bytes, 1000);
            }
            errno = ENOSPC;
            return -1;
        };
        try {
            appendItems(file, test, answers, policy);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), "I/O error 28");
        }
        EXPECT_EQ(readFile(file), before);
    }
}

// Copies of the program finishing together on a new, empty file: one header, at the top, and
// every test's rows whole.
TEST_F(ItemRecordAppend, OneHeaderWhenManyFinishTogether) {
    writeFile(file, "");
    constexpr int writers = 8;
    std::vector<pid_t> children;
    for (int i = 0; i < writers; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            try {
                ItemTest mine = test;
                mine.testId = newTestId();
                appendItems(file, mine, answers);
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto rows = rowsOf(readFile(file));
    ASSERT_EQ(rows.size(), 1u + writers * 120u);
    EXPECT_EQ(rows[0][0], "test_id");
    for (std::size_t k = 1; k < rows.size(); ++k) {
        ASSERT_EQ(rows[k].size(), 12u);
        EXPECT_EQ(rows[k][0], rows[1 + (k - 1) / 120 * 120][0]); // each test's rows together
    }
}
#endif
