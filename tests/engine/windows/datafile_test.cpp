// SPDX-License-Identifier: GPL-3.0-or-later
// The data file on Windows: the same guarantees as elsewhere, with Windows error codes.
#include "../append_copies.h"
#include "quorvel/datafile.h"
#include "quorvel/error.h"
#include "quorvel/testing/append_error.h"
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

const std::string kept = "Older: 50: 0: Svensk 5k 1 0 0 0 0: 1 \r\n";
const std::string line = "Tester: 0: 0: English 5K 0 0 0 0 0: 0 ";

} // namespace

class DataFile : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir.path() / "quorvel_dat.txt";
};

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

TEST(FileErrorReason, PlainWordsOnlyWhereTheMessageHasNone) {
    EXPECT_EQ(fileErrorReason(ERROR_HANDLE_DISK_FULL), "the disk is full");
    EXPECT_EQ(fileErrorReason(ERROR_BROKEN_PIPE), "the program reading it has stopped");
    EXPECT_EQ(fileErrorReason(ERROR_ACCESS_DENIED), "");
}

// What the shared append tests need of this system.
namespace quorvel::testing {

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW-w64's headers do not define.
constexpr int diskQuotaExceeded = 1295;

const SystemErrors systemErrors{ERROR_DISK_FULL, diskQuotaExceeded,      ERROR_NETNAME_DELETED,
                                ERROR_IO_DEVICE, ERROR_INVALID_FUNCTION, ERROR_LOCK_VIOLATION};

AppendPolicy writeStopsShort(std::size_t bytes, int error) {
    AppendPolicy policy;
    policy.write = [bytes, error, done = std::size_t{0}](void* handle, const void* data,
                                                         unsigned long count,
                                                         unsigned long* written) mutable {
        if (done >= bytes) {
            *written = 0;
            ::SetLastError(static_cast<DWORD>(error));
            return false;
        }
        const auto most = static_cast<unsigned long>(std::min<std::size_t>(count, bytes - done));
        const bool ok = ::WriteFile(handle, data, most, written, nullptr) != 0;
        done += *written;
        return ok;
    };
    return policy;
}

AppendPolicy syncFails(int error) {
    AppendPolicy policy;
    policy.sync = [error](void*) {
        ::SetLastError(static_cast<DWORD>(error));
        return false;
    };
    return policy;
}

// Each copy is engine_append_child, beside this program, in a process of its own.
std::string runCopies(const std::filesystem::path& file, const std::vector<Copy>& copies) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const auto child = std::filesystem::path(self).parent_path() / L"engine_append_child.exe";
    std::vector<PROCESS_INFORMATION> started;
    std::string failures;
    for (const Copy& copy : copies) {
        std::wstring commandLine =
            L"\"" + child.wstring() + L"\" \"" + file.wstring() + L"\" " +
            std::wstring(copy.who.begin(), copy.who.end()) + L" " + std::to_wstring(copy.count) +
            L" " + std::to_wstring(copy.chunk) + L" " + std::to_wstring(copy.syncMs) + L" " +
            std::to_wstring(copy.patienceMs);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        // Wine's process start fails now and then (ERROR_INTERNAL_ERROR) while other copies
        // are starting; what is tested is the writers, so a start is tried a few times
        bool ok = false;
        DWORD error = 0;
        for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
            if (attempt > 0) {
                ::Sleep(200);
            }
            ok = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process) != FALSE;
            error = ok ? 0 : ::GetLastError();
        }
        if (!ok) {
            failures += "cannot start a copy: error " + std::to_string(error) + "\n";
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

} // namespace quorvel::testing
