// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::report {

// The identity of a file: two paths (or a path and an open descriptor) name the same file when
// these agree, through symbolic and hard links alike.
struct FileId {
    std::uint64_t device = 0; // on Windows the volume's serial number
    std::uint64_t inode = 0;  // on Windows the file's index on the volume
    bool regular = false;

    [[nodiscard]] bool sameFile(const FileId& other) const {
        return device == other.device && inode == other.inode;
    }
};

[[nodiscard]] std::optional<FileId> fileId(const std::string& path);
[[nodiscard]] std::optional<FileId> fileId(int descriptor);

// An output written whole or not at all. A regular file (or one still to be made) is written to
// a temporary file beside it, which replaces it only when commit() succeeds, so that a failed
// run never leaves half a file or harms the one that was there; without commit() the
// temporary file is removed, also when Ctrl-C or another stopping signal ends the program.
// Anything else (a terminal, a pipe, /dev/null) is written directly.
class OutputFile {
public:
    // Nothing when the file cannot be made; `problem` says why.
    static std::optional<OutputFile> create(const std::string& path, std::string& problem);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) = delete;
    OutputFile(const OutputFile&) = delete;
    ~OutputFile();

    // false, with problem() set, when the bytes could not be written; later writes do nothing.
    bool write(std::string_view bytes);
    // Makes the output the file at its path.
    bool commit();
    [[nodiscard]] const std::string& problem() const { return problem_; }
    // The temporary file being written, for a library that writes by path; empty when the
    // output is written directly.
    [[nodiscard]] const std::string& temporaryPath() const { return temporary_; }
    // Lets a library write the temporary file by its path. On Windows the file is closed for
    // that (a library may open it without sharing), and commit() still puts it in place.
    void handOverToPath();

private:
    OutputFile(int descriptor, std::string path, std::string temporary);
    void fail(std::string_view what);

    int descriptor_ = -1;
    std::string path_;      // where the output goes
    std::string temporary_; // empty when written directly
    std::string problem_;
    int pendingSlot_ = -1;    // removed if a signal stops the program before commit()
    bool handedOver_ = false; // closed for a library that writes by path
};

} // namespace quorvel::report
