// SPDX-License-Identifier: GPL-3.0-or-later
// The data file on Windows: the same guarantees as elsewhere, with Windows error codes.
#include "quorvel/datafile.h"
#include "quorvel/error.h"
#include "quorvel/testing/cases.h"
#include "quorvel/testing/temp_dir.h"
#include "quorvel/testing/word_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <thread>
#include <vector>
#include <windows.h>

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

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

// A handle of another program on `file`, with the given access and sharing.
class OtherHandle {
public:
    OtherHandle(const std::filesystem::path& file, DWORD access, DWORD share)
        : handle_(::CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    OtherHandle(const OtherHandle&) = delete;
    OtherHandle& operator=(const OtherHandle&) = delete;
    ~OtherHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }
    [[nodiscard]] bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// Starts copies of engine_append_child (beside this program) and waits for them; returns what
// each that failed wrote, or an empty text when all succeeded.
std::string runCopies(const std::vector<std::wstring>& argumentLists) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const auto child = std::filesystem::path(self).parent_path() / L"engine_append_child.exe";
    std::vector<PROCESS_INFORMATION> started;
    std::string failures;
    for (const auto& arguments : argumentLists) {
        std::wstring commandLine = L"\"" + child.wstring() + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &process)) {
            failures += "cannot start a copy: error " + std::to_string(::GetLastError()) + "\n";
            continue;
        }
        started.push_back(process);
    }
    for (const auto& process : started) {
        ::WaitForSingleObject(process.hProcess, 120'000);
        DWORD code = 1;
        ::GetExitCodeProcess(process.hProcess, &code);
        if (code != 0) {
            failures += "a copy ended with " + std::to_string(code) + "\n";
        }
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    return failures;
}

const std::string kept = "Older: 50: 0: Svensk 5k 1 0 0 0 0: 1 \r\n";
const std::string line = "Tester: 0: 0: English 5K 0 0 0 0 0: 0 ";
const std::string next = "Next: 0: 0: English 5K 0 0 0 0 0: 0 ";

} // namespace

class DataFile : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir.path() / "quorvel_dat.txt";
};

// Recording is the user's choice: without the file nothing is written or created.
TEST_F(DataFile, AbsentFileOrDirectoryIsNoFile) {
    EXPECT_EQ(appendRecord(file, "A\r\n"), Appended::noFile);
    EXPECT_EQ(appendError(file, line), "(no error)");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(appendRecord(dir.path() / "no folder" / "quorvel_dat.txt", "A\r\n"),
              Appended::noFile);
    std::filesystem::create_directory(file);
    EXPECT_EQ(appendRecord(file, "A\r\n"), Appended::noFile);
    EXPECT_TRUE(std::filesystem::is_empty(file));
}

TEST_F(DataFile, AppendsLinesWithCrLfInOrder) {
    writeFile(file, "");
    appendResult(file, "A: 50: 0: Svensk 5k 1 0 0 0 0: 1 ");
    appendResult(file, "B\xE9: 0: 0: Svensk 5k 0 0 0 0 0: 0 ");
    EXPECT_EQ(readFile(file),
              "A: 50: 0: Svensk 5k 1 0 0 0 0: 1 \r\nB\xE9: 0: 0: Svensk 5k 0 0 0 0 0: 0 \r\n");
    EXPECT_EQ(appendRecordWithHeader(file, "head\n", "any\tbytes\n"), Appended::written);
    EXPECT_TRUE(readFile(file).ends_with("0: 0 \r\nany\tbytes\n"));
}

TEST_F(DataFile, HeaderOnlyIntoAnEmptyFile) {
    writeFile(file, "");
    appendRecordWithHeader(file, "head\n", "one\n");
    appendRecordWithHeader(file, "head\n", "two\n");
    EXPECT_EQ(readFile(file), "head\none\ntwo\n");
}

struct LineEndCase {
    const char* label;
    const char* before;
    const char* record;
    const char* after;
};

void PrintTo(const LineEndCase& c, std::ostream* os) {
    *os << c.label;
}

class RecordStart : public DataFile, public ::testing::WithParamInterface<LineEndCase> {};

// Existing content is never rewritten, and a record always starts a line of its own: a file
// left without a line end gets the record's own line end first.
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
        LineEndCase{"torn_item_row", "id\tx\t1\t", "id\ty\t1\n", "id\tx\t1\t\nid\ty\t1\n"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DataFile, RecordFileExistsOnlyForAFile) {
    EXPECT_FALSE(recordFileExists(file));
    writeFile(file, "");
    EXPECT_TRUE(recordFileExists(file));
    EXPECT_FALSE(recordFileExists(dir.path()));
    EXPECT_EQ(appendResult(dir.path() / "absent.txt", line), Appended::noFile);
    EXPECT_EQ(appendResult(file, line), Appended::written);
}

// A class folder named in any language, on a path in the system's wide characters.
TEST_F(DataFile, FolderWithAccentsAndOtherScripts) {
    const auto folder = dir.path() / L"Classe \u00E9t\u00E9 \u0391\u03B8\u03AE\u03BD\u03B1";
    std::filesystem::create_directory(folder);
    writeFile(folder / "quorvel_dat.txt", kept);
    appendResult(folder / "quorvel_dat.txt", line);
    EXPECT_EQ(readFile(folder / "quorvel_dat.txt"), kept + line + "\r\n");
}

// Each row of the message table, where Windows can be made to fail that way here.
TEST_F(DataFile, ReadOnlyFileIsAccessDenied) {
    writeFile(file, kept);
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const OtherHandle probe(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (probe.valid()) {
        // Wine run by root writes a read-only file (the table test below still maps the code).
        ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this user may write a read-only file here";
    }
    EXPECT_EQ(appendError(file, line), "File access denied");
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readFile(file), kept);
}

TEST_F(DataFile, NameTheSystemRefusesIsInvalidFilename) {
    EXPECT_EQ(appendError(dir.path() / "quorvel|dat.txt", line), "Invalid filename");
}

// A program that holds the file open for writing and lets nobody else write is an I/O error
// with the system's number for it (ERROR_SHARING_VIOLATION).
TEST_F(DataFile, FileHeldOpenForWritingByAnotherProgramIsIOError32) {
    writeFile(file, kept);
    const OtherHandle other(file, GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_TRUE(other.valid());
    EXPECT_EQ(appendError(file, line), "I/O error 32");
    EXPECT_EQ(readFile(file), kept);
}

// Readers, and other copies that append, do not keep a line out.
TEST_F(DataFile, ReadersAndOtherAppendersAreWelcome) {
    writeFile(file, kept);
    const OtherHandle reader(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    const OtherHandle appender(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(reader.valid() && appender.valid());
    EXPECT_EQ(appendError(file, line), "(no error)");
    EXPECT_EQ(readFile(file), kept + line + "\r\n");
}

// Another copy in the middle of its append holds the lock: we wait as long as the policy says,
// then report ERROR_LOCK_VIOLATION; the other copy's line is whole.
TEST_F(DataFile, FileHeldByAnotherCopyIsReportedAfterTheWait) {
    writeFile(file, kept);
    std::string whileHeld;
    AppendPolicy holder;
    holder.write = [&](void* handle, const void* bytes, unsigned long count,
                       unsigned long* written) {
        AppendPolicy impatient;
        impatient.lockPatience = 30ms;
        const auto start = std::chrono::steady_clock::now();
        whileHeld = appendError(file, "Other: 0: 0: English 5K 0 0 0 0 0: 0 ", impatient);
        if (std::chrono::steady_clock::now() - start < 30ms) {
            whileHeld += " (too soon)";
        }
        return ::WriteFile(handle, bytes, count, written, nullptr) != 0;
    };
    EXPECT_EQ(appendError(file, line, holder), "(no error)");
    EXPECT_EQ(whileHeld, "I/O error 33");
    EXPECT_EQ(readFile(file), kept + line + "\r\n");
}

// A window waiting for the lock is called back meanwhile, so that it can paint; it gives up
// after the same patience as without the call.
TEST_F(DataFile, WaitForTheLockCallsBackMeanwhile) {
    writeFile(file, kept);
    int calls = 0;
    std::string whileHeld;
    AppendPolicy holder;
    holder.write = [&](void* handle, const void* bytes, unsigned long count,
                       unsigned long* written) {
        AppendPolicy waiting;
        waiting.lockPatience = 100ms;
        waiting.whileWaiting = [&] { ++calls; };
        whileHeld = appendError(file, "Other: 0: 0: English 5K 0 0 0 0 0: 0 ", waiting);
        return ::WriteFile(handle, bytes, count, written, nullptr) != 0;
    };
    EXPECT_EQ(appendError(file, line, holder), "(no error)");
    EXPECT_EQ(whileHeld, "I/O error 33");
    EXPECT_GE(calls, 3);
    EXPECT_EQ(readFile(file), kept + line + "\r\n");
}

TEST(FileErrorMessage, FileErrorKeepsTheNumber) {
    const FileError error(ERROR_DISK_FULL);
    EXPECT_EQ(error.message(), "I/O error 112");
    EXPECT_EQ(error.errorNumber(), ERROR_DISK_FULL);
    EXPECT_EQ(fileErrorReason(ERROR_DISK_FULL), "the disk is full");
    EXPECT_EQ(fileErrorReason(ERROR_LOCK_VIOLATION), "the file stayed in use elsewhere");
    EXPECT_EQ(fileErrorReason(ERROR_ACCESS_DENIED), "");
}

// The waiting writer goes on as soon as the lock is released, not at the end of its patience.
TEST_F(DataFile, WaitingWriterGoesOnWhenTheLockIsReleased) {
    writeFile(file, "");
    std::atomic<bool> holding = false;
    AppendPolicy slow;
    slow.write = [&](void* handle, const void* bytes, unsigned long count, unsigned long* written) {
        holding = true;
        std::this_thread::sleep_for(100ms);
        return ::WriteFile(handle, bytes, count, written, nullptr) != 0;
    };
    std::thread first([&] { appendResult(file, "first", slow); });
    while (!holding) {
        std::this_thread::sleep_for(1ms);
    }
    AppendPolicy patient;
    patient.lockPatience = 60s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(appendError(file, line, patient), "(no error)");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    first.join();
    EXPECT_EQ(readFile(file), "first\r\n" + line + "\r\n");
}

// How a medium fails part-way through an append, as WriteFile and FlushFileBuffers report it.
struct FailingMedium {
    const char* name;
    const char* message;
    AppendPolicy policy;
};

void PrintTo(const FailingMedium& c, std::ostream* os) {
    *os << c.name;
}

namespace {

// The write stops after `bytes` bytes with `error`, as a full disk, a quota or a lost network
// share does.
AppendPolicy writeStopsShort(unsigned long bytes, DWORD error) {
    AppendPolicy policy;
    policy.write = [bytes, error, done = 0ul](void* handle, const void* data, unsigned long count,
                                              unsigned long* written) mutable {
        if (done >= bytes) {
            *written = 0;
            ::SetLastError(error);
            return false;
        }
        const bool ok =
            ::WriteFile(handle, data, std::min(count, bytes - done), written, nullptr) != 0;
        done += *written;
        return ok;
    };
    return policy;
}

AppendPolicy flushFails(DWORD error) {
    AppendPolicy policy;
    policy.sync = [error](void*) {
        ::SetLastError(error);
        return false;
    };
    return policy;
}

} // namespace

class FailedAppend : public DataFile, public ::testing::WithParamInterface<FailingMedium> {};

// A failed append leaves the file exactly as it was and says so; the next result then starts
// its own line instead of being glued to half of this one.
TEST_P(FailedAppend, LeavesTheFileAsItWas) {
    writeFile(file, kept);
    EXPECT_EQ(appendError(file, line, GetParam().policy), GetParam().message);
    EXPECT_EQ(readFile(file), kept);
    appendResult(file, next);
    EXPECT_EQ(readFile(file), kept + next + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Media, FailedAppend,
    ::testing::Values(
        FailingMedium{"disk_full", "I/O error 112", writeStopsShort(20, ERROR_DISK_FULL)},
        FailingMedium{"quota", "I/O error 1295",
                      writeStopsShort(0, 1295)}, // ERROR_DISK_QUOTA_EXCEEDED,
        FailingMedium{"share_gone", "I/O error 64", writeStopsShort(5, ERROR_NETNAME_DELETED)},
        FailingMedium{"failed_flush", "I/O error 1117", flushFails(ERROR_IO_DEVICE)}),
    [](const auto& info) { return std::string(info.param.name); });

// A file system that cannot flush is no failure.
TEST_F(DataFile, FlushNotSupportedIsNoFailure) {
    writeFile(file, kept);
    EXPECT_EQ(appendError(file, line, flushFails(ERROR_INVALID_FUNCTION)), "(no error)");
    EXPECT_EQ(readFile(file), kept + line + "\r\n");
}

struct WritersCase {
    int copies;
    int linesEach;
};

void PrintTo(const WritersCase& c, std::ostream* os) {
    *os << c.copies << " x " << c.linesEach;
}

class ConcurrentWriters : public DataFile, public ::testing::WithParamInterface<WritersCase> {};

// Copies of the program finishing at once neither interleave nor lose a line, even where the
// system takes each write only in small pieces.
TEST_P(ConcurrentWriters, KeepWholeLinesInOrder) {
    const auto [copies, linesEach] = GetParam();
    writeFile(file, "");
    std::vector<std::wstring> arguments;
    for (int c = 0; c < copies; ++c) {
        arguments.push_back(L"\"" + file.wstring() + L"\" " +
                            std::wstring(60, static_cast<wchar_t>(L'a' + c)) + L" " +
                            std::to_wstring(linesEach) + L" 7 0 60000");
    }
    ASSERT_EQ(runCopies(arguments), "");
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

INSTANTIATE_TEST_SUITE_P(Copies, ConcurrentWriters,
                         ::testing::Values(WritersCase{2, 40}, WritersCase{6, 10}),
                         [](const auto& info) {
                             return std::to_string(info.param.copies) + "_copies";
                         });

// A class finishing at once on a medium whose flush takes 400 ms: all lines land within a
// patience shorter than all the flushes one after the other, because no copy flushes while it
// holds the lock.
TEST_F(DataFile, WholeClassFinishingAtOnceOnASlowMedium) {
    writeFile(file, "");
    constexpr int candidates = 12;
    std::vector<std::wstring> arguments;
    for (int c = 0; c < candidates; ++c) {
        arguments.push_back(L"\"" + file.wstring() + L"\" Candidate" + std::to_wstring(c) +
                            L" 1 0 400 3000");
    }
    ASSERT_EQ(runCopies(arguments), "");
    std::istringstream text(readFile(file));
    std::vector<bool> seen(candidates);
    for (std::string got; std::getline(text, got);) {
        int c = -1;
        ASSERT_EQ(std::sscanf(got.c_str(), "Candidate%d 0\r", &c), 1) << got;
        ASSERT_TRUE(c >= 0 && c < candidates && !seen[static_cast<std::size_t>(c)]) << got;
        seen[static_cast<std::size_t>(c)] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), candidates);
}

using MessageCase = Case<DWORD, std::string>;

class FileErrorMessage : public ::testing::TestWithParam<MessageCase> {};

// The message table with Windows error codes: the system's number wherever the message
// carries one.
TEST_P(FileErrorMessage, MapsWindowsErrors) {
    EXPECT_EQ(fileErrorMessage(static_cast<int>(GetParam().input)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileErrorMessage,
    ::testing::Values(MessageCase{"file_not_found", ERROR_FILE_NOT_FOUND, "File not found"},
                      MessageCase{"path_not_found", ERROR_PATH_NOT_FOUND, "File not found"},
                      MessageCase{"invalid_name", ERROR_INVALID_NAME, "Invalid filename"},
                      MessageCase{"bad_pathname", ERROR_BAD_PATHNAME, "Invalid filename"},
                      MessageCase{"name_too_long", ERROR_FILENAME_EXCED_RANGE, "Invalid filename"},
                      MessageCase{"too_many_open_files", ERROR_TOO_MANY_OPEN_FILES,
                                  "Too many open files"},
                      MessageCase{"access_denied", ERROR_ACCESS_DENIED, "File access denied"},
                      MessageCase{"write_protected", ERROR_WRITE_PROTECT, "File access denied"},
                      MessageCase{"sharing_violation", ERROR_SHARING_VIOLATION, "I/O error 32"},
                      MessageCase{"lock_violation", ERROR_LOCK_VIOLATION, "I/O error 33"},
                      MessageCase{"disk_full", ERROR_DISK_FULL, "I/O error 112"}),
    quorvel::testing::caseLabel);
