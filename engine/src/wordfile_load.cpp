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

namespace quorvel {

namespace {

// Reads up to `limit` bytes; nullopt when the system reports a read error.
std::optional<std::string> readAtMost(int fd, std::size_t limit, std::size_t expected) {
    std::string text;
    text.reserve(expected < limit ? expected + 1 : limit);
    char chunk[65536];
    while (text.size() < limit) {
        const std::size_t want = std::min(sizeof chunk, limit - text.size());
        const ssize_t got = ::read(fd, chunk, want);
        if (got > 0) {
            text.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else if (errno != EINTR) {
            return std::nullopt;
        }
    }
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
    if (regular) {
        const int flags = ::fcntl(fd.get(), F_GETFL);
        if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
            throw cannotOpen();
        }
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
    return LineStore::fromText(*text);
}

} // namespace quorvel
