// SPDX-License-Identifier: GPL-3.0-or-later
// The guarantees of an append (datafile.h) that hold alike on every system, run on each with
// its own calls and error numbers (append_copies.h).
#include "append_copies.h"
#include "quorvel/datafile.h"
#include "quorvel/error.h"
#include "quorvel/testing/temp_dir.h"
#include "quorvel/testing/word_files.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

std::string appendError(const std::filesystem::path& file, std::string_view line,
                        const AppendPolicy& policy = {}) {
    try {
        appendResult(file, line, policy);
    } catch (const Error& error) {
        return error.message();
    }
    return "(no error)";
}

std::string ioError(int error) {
    return "I/O error " + std::to_string(error);
}

const std::string kept = "Older: 50: 0: Svensk 5k 1 0 0 0 0: 1 \r\n";
const std::string line = "Tester: 0: 0: English 5K 0 0 0 0 0: 0 ";
const std::string next = "Next: 0: 0: English 5K 0 0 0 0 0: 0 ";

class Append : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir.path() / "quorvel_dat.txt";
};

} // namespace

// Recording is the user's choice: without the file nothing is written or created.
TEST_F(Append, AbsentFileOrDirectoryIsNoFile) {
    EXPECT_EQ(appendRecord(file, "A\r\n"), Appended::noFile);
    EXPECT_EQ(appendError(file, line), "(no error)");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(appendRecord(dir.path() / "no folder" / "quorvel_dat.txt", "A\r\n"),
              Appended::noFile);
    std::filesystem::create_directory(file);
    EXPECT_EQ(appendRecord(file, "A\r\n"), Appended::noFile);
    EXPECT_FALSE(recordFileExists(file));
    EXPECT_TRUE(std::filesystem::is_empty(file));
}

TEST_F(Append, AppendsLinesWithCrLfInOrder) {
    writeFile(file, "");
    EXPECT_TRUE(recordFileExists(file));
    appendResult(file, "A: 50: 0: Svensk 5k 1 0 0 0 0: 1 ");
    EXPECT_EQ(readFile(file), "A: 50: 0: Svensk 5k 1 0 0 0 0: 1 \r\n");
    appendResult(file, "B\xE9: 0: 0: Svensk 5k 0 0 0 0 0: 0 ");
    EXPECT_EQ(readFile(file),
              "A: 50: 0: Svensk 5k 1 0 0 0 0: 1 \r\nB\xE9: 0: 0: Svensk 5k 0 0 0 0 0: 0 \r\n");
    EXPECT_EQ(appendRecordWithHeader(file, "head\n", "any\tbytes\n"), Appended::written);
    EXPECT_TRUE(readFile(file).ends_with("0: 0 \r\nany\tbytes\n"));
}

// The header goes only into an empty file, and what is built for a record is built only when
// the file is there.
TEST_F(Append, HeaderOnlyIntoAnEmptyFileRecordBuiltOnlyForAFile) {
    int built = 0;
    const auto build = [&built](std::string text) {
        return [&built, text] {
            ++built;
            return text;
        };
    };
    EXPECT_EQ(appendBuiltRecord(file, "head\n", build("none\n")), Appended::noFile);
    EXPECT_EQ(built, 0);
    writeFile(file, "");
    EXPECT_EQ(appendBuiltRecord(file, "head\n", build("one\n")), Appended::written);
    appendRecordWithHeader(file, "head\n", "two\n");
    EXPECT_EQ(built, 1);
    EXPECT_EQ(readFile(file), "head\none\ntwo\n");
}

namespace {

struct LineEndCase {
    const char* label;
    const char* before;
    const char* record;
    const char* after;
};

void PrintTo(const LineEndCase& c, std::ostream* os) {
    *os << c.label;
}

class RecordStart : public Append, public ::testing::WithParamInterface<LineEndCase> {};

} // namespace

// Existing content is never rewritten, and a record always starts a line of its own: a file
// left without a line end (a torn write, a note typed without one) gets the record's own line
// end first, so no earlier half line swallows it.
TEST_P(RecordStart, ALineOfItsOwn) {
    writeFile(file, GetParam().before);
    EXPECT_EQ(appendRecord(file, GetParam().record), Appended::written);
    EXPECT_EQ(readFile(file), std::string(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecordStart,
    ::testing::Values(
        LineEndCase{"empty", "", "X: 0 \r\n", "X: 0 \r\n"},
        LineEndCase{"ends_in_crlf", "A \r\n", "X: 0 \r\n", "A \r\nX: 0 \r\n"},
        LineEndCase{"ends_in_lf", "A \n", "X: 0 \r\n", "A \nX: 0 \r\n"},
        LineEndCase{"ends_in_cr", "A \r", "X: 0 \r\n", "A \rX: 0 \r\n"},
        LineEndCase{"torn_result_line", "old line", "X: 0 \r\n", "old line\r\nX: 0 \r\n"},
        LineEndCase{"torn_result_line_after_others", "Older: 1 \r\nTorn: 50", "X: 0 \r\n",
                    "Older: 1 \r\nTorn: 50\r\nX: 0 \r\n"},
        LineEndCase{"torn_item_row", "id\tx\t1\t", "id\ty\t1\n", "id\tx\t1\t\nid\ty\t1\n"}),
    [](const auto& info) { return std::string(info.param.label); });

namespace {

// How a medium fails part-way through an append, as the system's calls report it.
struct FailingMedium {
    const char* name;
    int error;
    AppendPolicy policy;
};

void PrintTo(const FailingMedium& c, std::ostream* os) {
    *os << c.name;
}

class FailedAppend : public Append, public ::testing::WithParamInterface<FailingMedium> {};

} // namespace

// A failed append leaves the file exactly as it was and says so with the system's number; the
// next result then starts its own line instead of being glued to half of this one.
TEST_P(FailedAppend, LeavesTheFileAsItWas) {
    writeFile(file, kept);
    EXPECT_EQ(appendError(file, line, GetParam().policy), ioError(GetParam().error));
    EXPECT_EQ(readFile(file), kept);
    appendResult(file, next);
    EXPECT_EQ(readFile(file), kept + next + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Media, FailedAppend,
    ::testing::Values(FailingMedium{"disk_full", systemErrors.diskFull,
                                    writeStopsShort(20, systemErrors.diskFull)},
                      FailingMedium{"quota_before_the_first_byte", systemErrors.quotaUsedUp,
                                    writeStopsShort(0, systemErrors.quotaUsedUp)},
                      FailingMedium{"share_gone", systemErrors.shareGone,
                                    writeStopsShort(5, systemErrors.shareGone)},
                      FailingMedium{"failed_sync", systemErrors.deviceError,
                                    syncFails(systemErrors.deviceError)}),
    [](const auto& info) { return std::string(info.param.name); });

// A file system that cannot synchronise is no failure.
TEST_F(Append, SyncNotSupportedIsNoFailure) {
    writeFile(file, kept);
    EXPECT_EQ(appendError(file, line, syncFails(systemErrors.cannotSync)), "(no error)");
    EXPECT_EQ(readFile(file), kept + line + "\r\n");
}

namespace {

struct WritersCase {
    int copies;
    int linesEach;
};

void PrintTo(const WritersCase& c, std::ostream* os) {
    *os << c.copies << " x " << c.linesEach;
}

class ConcurrentWriters : public Append, public ::testing::WithParamInterface<WritersCase> {};

#ifdef _WIN32
// Each copy is a process started under Wine, which is slow to start.
const auto writersCases = ::testing::Values(WritersCase{2, 40}, WritersCase{6, 10});
constexpr int classSize = 12;
constexpr int slowSyncMs = 400;
#else
const auto writersCases = ::testing::Values(WritersCase{2, 100}, WritersCase{8, 25});
constexpr int classSize = 30;
constexpr int slowSyncMs = 250;
#endif

} // namespace

// Copies of the program finishing at once neither interleave nor lose a line, even where the
// system takes each write only in small pieces.
TEST_P(ConcurrentWriters, KeepWholeLinesInOrder) {
    const auto [copies, linesEach] = GetParam();
    writeFile(file, "");
    std::vector<Copy> started;
    for (int c = 0; c < copies; ++c) {
        started.push_back({std::string(60, static_cast<char>('a' + c)), linesEach, 7});
    }
    ASSERT_EQ(runCopies(file, started), "");
    std::istringstream text(readFile(file));
    int count = 0;
    std::map<char, int> nextOf;
    for (std::string got; std::getline(text, got);) {
        ASSERT_FALSE(got.empty());
        const char who = got.front();
        ASSERT_EQ(got, std::string(60, who) + " " + std::to_string(nextOf[who]++) + "\r");
        ++count;
    }
    EXPECT_EQ(count, copies * linesEach);
}

INSTANTIATE_TEST_SUITE_P(Copies, ConcurrentWriters, writersCases, [](const auto& info) {
    return std::to_string(info.param.copies) + "_copies";
});

// A class finishing at once on a slow medium: all lines land within a patience shorter than
// all the synchronisations one after the other, because no copy synchronises while it holds
// the lock.
TEST_F(Append, WholeClassFinishingAtOnceOnASlowMedium) {
    writeFile(file, "");
    std::vector<Copy> candidates;
    for (int c = 0; c < classSize; ++c) {
        candidates.push_back({"Candidate" + std::to_string(c), 1, 0, slowSyncMs, 3000});
    }
    ASSERT_LT(3000, classSize * slowSyncMs);
    ASSERT_EQ(runCopies(file, candidates), "");
    std::istringstream text(readFile(file));
    std::vector<bool> seen(classSize);
    for (std::string got; std::getline(text, got);) {
        int c = -1;
        ASSERT_EQ(std::sscanf(got.c_str(), "Candidate%d 0\r", &c), 1) << got;
        ASSERT_TRUE(c >= 0 && c < classSize && !seen[static_cast<std::size_t>(c)]) << got;
        seen[static_cast<std::size_t>(c)] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), classSize);
}

TEST(FileErrorNumber, KeptWithTheMessageAndItsReason) {
    const FileError error(systemErrors.diskFull);
    EXPECT_EQ(error.message(), ioError(systemErrors.diskFull));
    EXPECT_EQ(error.errorNumber(), systemErrors.diskFull);
    EXPECT_EQ(fileErrorReason(systemErrors.diskFull), "the disk is full");
    EXPECT_EQ(fileErrorReason(systemErrors.quotaUsedUp), "the disk quota is used up");
    EXPECT_EQ(fileErrorReason(systemErrors.lockHeld), "the file stayed in use elsewhere");
    EXPECT_EQ(fileErrorReason(systemErrors.deviceError), "the disk or device reported an error");
}
