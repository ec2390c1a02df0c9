// SPDX-License-Identifier: GPL-3.0-or-later
// The data file on Windows: datafile.h with the guarantees it states, in the system's own calls.
// Error numbers are Windows error codes (GetLastError()).
#include "quorvel/datafile.h"

#include "../append.h"
#include "handle.h"
#include "quorvel/error.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <windows.h>

namespace quorvel {

std::string fileErrorMessage(int errorNumber) {
    switch (errorNumber) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "File not found";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
        return "Invalid filename";
    case ERROR_TOO_MANY_OPEN_FILES:
        return "Too many open files";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(errorNumber);
    }
}

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW-w64's headers do not define.
constexpr int diskQuotaExceeded = 1295;

std::string fileErrorReason(int errorNumber) {
    switch (errorNumber) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "the disk is full";
    case diskQuotaExceeded:
        return "the disk quota is used up";
    case ERROR_FILE_TOO_LARGE:
        return "the file has reached its size limit";
    case ERROR_LOCK_VIOLATION:
        return "the file stayed in use elsewhere";
    case ERROR_PIPE_NOT_CONNECTED:
        return "no program reads from it";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return "the program reading it has stopped";
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
    case ERROR_WRITE_FAULT:
        return "the disk or device reported an error";
    default:
        return {};
    }
}

namespace {

[[noreturn]] void failWith(DWORD error) {
    throw FileError(static_cast<int>(error));
}

// The error of the call that just failed; never 0, so that a failure is never read as success.
DWORD lastError() {
    const DWORD error = ::GetLastError();
    return error != 0 ? error : ERROR_GEN_FAILURE;
}

// Copies of the program take turns by an exclusive lock on one byte far past any real end of
// the file. Windows locks are mandatory for the bytes they cover, so a lock on the data itself
// would stop others from reading the file while a line is written.
constexpr DWORD lockOffsetLow = 0;
constexpr DWORD lockOffsetHigh = 0x40000000; // byte 2^62

bool tryLock(HANDLE file) {
    OVERLAPPED at{};
    at.Offset = lockOffsetLow;
    at.OffsetHigh = lockOffsetHigh;
    return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

void unlockFile(HANDLE file) {
    OVERLAPPED at{};
    at.Offset = lockOffsetLow;
    at.OffsetHigh = lockOffsetHigh;
    ::UnlockFileEx(file, 0, 1, 0, &at);
}

// Takes the lock, trying again every few milliseconds for at most `patience`, after which it
// raises I/O error 33 (ERROR_LOCK_VIOLATION); `whileWaiting`, if set, runs between the tries.
// False when the file system has no locks: the bytes are then appended unlocked, and the append
// handle still keeps a single write whole.
bool lockExclusive(HANDLE file, std::chrono::milliseconds patience,
                   const std::function<void()>& whileWaiting) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (bool first = true;; first = false) {
        if (!first && whileWaiting) {
            whileWaiting();
        }
        if (tryLock(file)) {
            return true;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            failWith(ERROR_LOCK_VIOLATION);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(whileWaiting ? 15 : 2));
    }
}

std::optional<LONGLONG> sizeOf(HANDLE file) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) {
        return std::nullopt;
    }
    return size.QuadPart;
}

// An append handle, with a second handle for the reads and the cut that it cannot make itself.
class WindowsFile final : public detail::AppendFile {
public:
    WindowsFile(HANDLE file, const std::filesystem::path& path, bool disk,
                const AppendPolicy& policy)
        : file_(file), path_(path), disk_(disk), policy_(policy) {}

    [[nodiscard]] bool onDisk() const override { return disk_; }

    bool lock() override {
        return lockExclusive(file_.get(), policy_.lockPatience, policy_.whileWaiting);
    }

    void unlock() override { unlockFile(file_.get()); }

    int size(std::int64_t& bytes) override {
        const auto size = sizeOf(file_.get());
        if (!size) {
            return static_cast<int>(lastError());
        }
        bytes = *size;
        return 0;
    }

    // The append handle cannot read, so a second handle does.
    std::optional<char> byteAt(std::int64_t offset) override {
        const detail::UniqueHandle reader(::CreateFileW(
            path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!reader.valid()) {
            return std::nullopt;
        }
        OVERLAPPED at{};
        const auto from = static_cast<ULONGLONG>(offset);
        at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        char byte = 0;
        DWORD got = 0;
        if (!::ReadFile(reader.get(), &byte, 1, &got, &at) || got != 1) {
            return std::nullopt;
        }
        return byte;
    }

    int write(std::string_view bytes, std::size_t& done) override {
        while (!bytes.empty()) {
            const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
            DWORD written = 0;
            const bool ok =
                policy_.write
                    ? policy_.write(file_.get(), bytes.data(), count, &written)
                    : ::WriteFile(file_.get(), bytes.data(), count, &written, nullptr) != 0;
            if (!ok) {
                return static_cast<int>(lastError());
            }
            if (written == 0) {
                return ERROR_WRITE_FAULT;
            }
            done += written;
            bytes.remove_prefix(written);
        }
        return 0;
    }

    int sync() override {
        if (policy_.sync ? policy_.sync(file_.get()) : ::FlushFileBuffers(file_.get()) != 0) {
            return 0;
        }
        const DWORD error = lastError();
        // A file system that cannot flush.
        return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED
                   ? 0
                   : static_cast<int>(error);
    }

    // The append handle cannot cut a file, so a second handle for writing does it.
    void truncate(std::int64_t bytes) override {
        const detail::UniqueHandle cutter(
            ::CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!cutter.valid()) {
            return;
        }
        LARGE_INTEGER at{};
        at.QuadPart = bytes;
        if (::SetFilePointerEx(cutter.get(), at, nullptr, FILE_BEGIN)) {
            ::SetEndOfFile(cutter.get());
        }
    }

    int close() override { return static_cast<int>(file_.close()); }

private:
    detail::UniqueHandle file_;
    std::filesystem::path path_;
    bool disk_;
    const AppendPolicy& policy_;
};

} // namespace

namespace detail {

std::unique_ptr<AppendFile> openForAppend(const std::filesystem::path& file,
                                          const AppendPolicy& policy) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return nullptr;
        }
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return nullptr;
    }

    // An append handle (append access without write access): every write goes to the end of the
    // file as it is at that moment. Other copies may open the file in the same way meanwhile;
    // they take turns by the lock. OPEN_EXISTING: the file is never created.
    const HANDLE handle = ::CreateFileW(
        file.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        failWith(lastError());
    }
    const bool disk = ::GetFileType(handle) == FILE_TYPE_DISK;
    return std::make_unique<WindowsFile>(handle, file, disk, policy);
}

} // namespace detail

bool recordFileExists(const std::filesystem::path& file) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace quorvel
