// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quorvel/error.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace quorvel {

inline constexpr std::string_view dataFileName = "quorvel_dat.txt";

// How an append waits and which system calls it makes. The defaults are the program's own;
// tests shorten the waits and put in calls that imitate slow, short or failing media.
struct AppendPolicy {
    // Longest wait for other writers (other copies of the program) to finish their own
    // appends. Each holds the lock only while its bytes are written, so a whole class finishing
    // at once on a slow medium lands well within it.
    std::chrono::milliseconds lockPatience = std::chrono::seconds(20);
    // Longest wait for a pipe, socket or device that takes no more bytes.
    std::chrono::milliseconds stallPatience = std::chrono::seconds(2);
#ifdef _WIN32
    // The calls that write to and flush the open file; the same contract as WriteFile (on a
    // synchronous handle) and FlushFileBuffers, errors in GetLastError().
    std::function<bool(void* file, const void* bytes, unsigned long count, unsigned long* written)>
        write;
    std::function<bool(void* file)> sync;
#else
    // The calls that write to and synchronise the open file; the same contract as write(2)
    // and fsync(2), errors in errno.
    std::function<ssize_t(int fd, const void* bytes, std::size_t count)> write;
    std::function<int(int fd)> sync;
#endif
    // Called every few milliseconds while the lock is waited for, so that a window can paint
    // itself meanwhile; the wait stays bounded by `lockPatience`. Unset, the wait just blocks.
    std::function<void()> whileWaiting;
};

// A failed open, write, synchronisation or close: the message is fileErrorMessage() of the
// system's error number, which it keeps.
class FileError : public Error {
public:
    explicit FileError(int errorNumber);
    [[nodiscard]] int errorNumber() const noexcept { return errorNumber_; }

private:
    int errorNumber_;
};

enum class Appended { written, noFile };

// Appends `bytes` to the file `file` if it exists, and never creates it: when there is no
// such file (a directory of that name counts as none) nothing happens and the result is
// Appended::noFile. Otherwise, with these guarantees:
// - Whole: the bytes go in one write under an exclusive lock, so no other writer that locks
//   the file (or appends without locking while the system takes the write whole) splits them.
// - All or nothing: if anything fails once writing has begun, a regular file is cut back to
//   its size before the append, and the error is raised.
// - Never hangs, never drops silently: a pipe, socket or device is written without blocking;
//   no reader is an error, and one that takes nothing for `stallPatience` is an error.
// - Never kills the program: going past the file-size limit is an error (I/O error 27).
// - Its own line: when a regular file does not end in a line end (CR or LF), as after a torn
//   earlier write or a line typed without one, the append starts with the line end that `bytes`
//   end with (CR LF, else LF), so an earlier half line never swallows this record.
// - Durable: a regular file is synchronised to its medium once the lock is released, so a slow
//   medium does not hold up other writers; a failed synchronisation is an error too.
// Failures raise FileError with the system's error number; waiting longer than `lockPatience`
// for the lock is I/O error 11.
Appended appendRecord(const std::filesystem::path& file, std::string_view bytes,
                      const AppendPolicy& policy = {});

// As appendRecord(), with `header` first, in the same write, when the file is empty at the time
// of writing (looked at under the lock); a pipe, socket or device gets no header.
Appended appendRecordWithHeader(const std::filesystem::path& file, std::string_view header,
                                std::string_view bytes, const AppendPolicy& policy = {});

// As appendRecordWithHeader(), with the bytes made by `build` only once the file has been found
// and opened, so that nothing is built for a file that is not there.
Appended appendBuiltRecord(const std::filesystem::path& file, std::string_view header,
                           const std::function<std::string()>& build,
                           const AppendPolicy& policy = {});

// Whether appendRecord() would write to `file`: it exists and is not a directory.
[[nodiscard]] bool recordFileExists(const std::filesystem::path& file);

// The step `savedata`: appends `line` and CR LF to an existing data file with the guarantees of
// appendRecord().
Appended appendResult(const std::filesystem::path& file, std::string_view line,
                      const AppendPolicy& policy = {});

// The message for a failed open, write, synchronisation or close with the system's error
// number (on Windows, the Windows error code: there the lock is waited for as long, and then
// it is I/O error 33).
[[nodiscard]] std::string fileErrorMessage(int errorNumber);

// Plain words for what an error number of a failed append means to the person at the desk
// ("the disk is full"); empty where fileErrorMessage() says it already or there are none.
[[nodiscard]] std::string fileErrorReason(int errorNumber);

} // namespace quorvel
