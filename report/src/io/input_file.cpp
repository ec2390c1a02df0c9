// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/input_file.h"

#include "text/native_path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#endif

namespace quorvel::report {

#ifdef _WIN32

// On Windows a path names a file or a folder (a named pipe has a path of its own kind, which
// is not looked for): only the folder and a device are refused.
std::variant<ReadableFile, std::string> ReadableFile::open(const std::string& path,
                                                           std::chrono::milliseconds /*wait*/) {
    const int fd = ::_wopen(nativePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        std::error_code ec;
        if (errno == EACCES && std::filesystem::is_directory(nativePath(path), ec)) {
            return std::string("is a directory"); // Windows will not open a folder as a file
        }
        return std::string(std::strerror(errno));
    }
    ReadableFile file(fd);
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) {
        return std::string(std::strerror(errno));
    }
    if ((st.st_mode & _S_IFMT) == _S_IFCHR) {
        return std::string("is a device, not a file");
    }
    file.id_ = fileId(fd);
    return file;
}

#else

namespace {

// Waits for a program to open the pipe for writing. A read that finds no data says whether
// one has: EAGAIN while a writer holds it open, 0 while none does. A byte that arrives
// meanwhile is kept in `first`. False when no writer came in time.
bool waitForWriter(int fd, std::chrono::milliseconds wait, std::string& first) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int step = static_cast<int>(std::clamp<long long>(left.count(), 0, 100));
        if (::poll(&pfd, 1, step) > 0) {
            return true; // data, or a writer that came and went
        }
        char byte = 0;
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 1) {
            first.assign(1, byte);
            return true;
        }
        if (n < 0 && errno == EAGAIN) {
            return true; // a writer holds the pipe open
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
}

} // namespace

std::variant<ReadableFile, std::string> ReadableFile::open(const std::string& path,
                                                           std::chrono::milliseconds wait) {
    // Not blocking: opening a named pipe would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::string(std::strerror(errno));
    }
    ReadableFile file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::string(std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        return std::string("is a directory");
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        return std::string("is a device, not a file");
    }
    if (S_ISFIFO(st.st_mode) && !waitForWriter(fd, wait, file.first_)) {
        return std::string("no program writes to this named pipe");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.id_ = fileId(fd);
    return file;
}

#endif

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), id_(other.id_),
      first_(std::move(other.first_)) {}

ReadableFile::~ReadableFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

} // namespace quorvel::report
