// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/files.h"

#include <chrono>
#include <optional>
#include <string>
#include <variant>

namespace quorvel::report {

// A file named on the command line, open for reading. Only what ends is read: a regular file,
// or a named pipe that a program writes to. A directory or a device (/dev/zero never ends) is
// refused, and a named pipe that no program opens for writing within `writerWait` is reported
// instead of being waited on for ever.
class ReadableFile {
public:
    static constexpr std::chrono::milliseconds writerWait{5000};

    // The open file, or why it cannot be read.
    [[nodiscard]] static std::variant<ReadableFile, std::string>
    open(const std::string& path, std::chrono::milliseconds wait = writerWait);

    ReadableFile(ReadableFile&& other) noexcept;
    ReadableFile& operator=(ReadableFile&&) = delete;
    ReadableFile(const ReadableFile&) = delete;
    ~ReadableFile();

    [[nodiscard]] int descriptor() const { return descriptor_; }
    [[nodiscard]] const std::optional<FileId>& id() const { return id_; }
    // Bytes already taken from a pipe while waiting for its writer, to be read first.
    [[nodiscard]] std::string takeFirstBytes() { return std::move(first_); }

private:
    explicit ReadableFile(int descriptor) : descriptor_(descriptor) {}

    int descriptor_ = -1;
    std::optional<FileId> id_;
    std::string first_;
};

} // namespace quorvel::report
