// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a word file on POSIX systems; windows/wordfile_load.cpp is the same on Windows.
#include "quorvel/error.h"
#include "quorvel/wordfile.h"
#include "unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorvel {

namespace {

// Reads up to `limit` bytes straight into the text that becomes the word store; nullopt when the
// system reports a read error. `expected` is the size the file had when it was looked at.
std::optional<std::string> readAtMost(int fd, std::size_t limit, std::size_t expected) {
    std::string text;
    // One byte more than expected, so that a file read whole ends with a read that gets nothing.
    text.resize(std::min(std::max<std::size_t>(expected + 1, 4096), limit));
    std::size_t size = 0;
    while (size < limit) {
        if (size == text.size()) {
            text.resize(std::min(2 * text.size(), limit));
        }
        const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
        if (got > 0) {
            size += static_cast<std::size_t>(got);
        } else if (got == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else if (errno != EINTR) {
            return std::nullopt;
        }
    }
    text.resize(size);
    return text;
}

} // namespace

LineStore loadWordFile(const std::filesystem::path& file, std::string_view shownPath) {
    const auto cannotOpen = [&] { return Error("Cannot open file " + std::string(shownPath)); };

    // Non-blocking, so that a pipe without a writer cannot stall the window.
    detail::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        throw cannotOpen();
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
        throw cannotOpen();
    }
    const bool regular = S_ISREG(info.st_mode);
    // A regular file is read blocking. O_NONBLOCK is the only status flag it was opened with,
    // so clearing all of them clears just that.
    if (regular && ::fcntl(fd.get(), F_SETFL, 0) != 0) {
        throw cannotOpen();
    }
    // Others may read the file meanwhile, but nobody may write it.
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && (regular || errno == EWOULDBLOCK)) {
        throw cannotOpen();
    }

    const auto expected = regular ? static_cast<std::size_t>(info.st_size) : 0;
    const auto text = readAtMost(fd.get(), wordStoreCapacity + 1, expected);
    if (!text) {
        throw cannotOpen();
    }
    if (text->size() > wordStoreCapacity) {
        throw Error("Text exceeds memo capacity");
    }
    return LineStore::fromText(std::move(*text));
}

} // namespace quorvel
