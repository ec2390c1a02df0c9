// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one append routine of datafile.h, shared by all systems, over the small file interface
// that each system's datafile.cpp gives it.

#include "quorvel/datafile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace quorvel::detail {

// A file opened for one append. Error numbers are the system's own (errno, or a Windows error
// code); the calls that return one return 0 on success.
class AppendFile {
public:
    AppendFile() = default;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    virtual ~AppendFile() = default;

    // A regular file on a disk: only its end is looked at, a failed append cut back and the
    // bytes synchronised. A pipe, socket or device is just written.
    [[nodiscard]] virtual bool onDisk() const = 0;
    // Takes the exclusive lock that copies of the program take turns by, waiting as long as the
    // policy allows and raising FileError after that. False when the file system has no locks:
    // the bytes are then appended unlocked, and a single write still stays whole.
    virtual bool lock() = 0;
    virtual void unlock() = 0;
    // The file's size now.
    virtual int size(std::int64_t& bytes) = 0;
    // The byte at `offset`; nullopt when it cannot be read.
    [[nodiscard]] virtual std::optional<char> byteAt(std::int64_t offset) = 0;
    // Writes all of `bytes` at the end of the file, in one call unless the system takes less;
    // `done` counts the bytes written.
    virtual int write(std::string_view bytes, std::size_t& done) = 0;
    // Synchronises the file with its medium; 0 also where the file system cannot.
    virtual int sync() = 0;
    // Cuts the file back to `bytes` bytes, as far as the system lets it.
    virtual void truncate(std::int64_t bytes) = 0;
    // Closes the file, reporting an error that the system reports only then.
    virtual int close() = 0;
};

// Opens `file` for one append with `policy`; nullptr when there is no such file (a directory
// of that name counts as none). Raises FileError when it cannot be opened. Each system has its
// own.
std::unique_ptr<AppendFile> openForAppend(const std::filesystem::path& file,
                                          const AppendPolicy& policy);

// Appends `bytes` (after `header` when the file is empty, or after the line end `bytes` end with
// when the file does not end in one) and closes the file, with the guarantees of appendRecord().
// Raises FileError.
void appendTo(AppendFile& file, std::string_view header, std::string_view bytes);

} // namespace quorvel::detail
