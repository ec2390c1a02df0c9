// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/datafile.h"

#include "append.h"
#include "file_waits.h"
#include "quorvel/error.h"
#include "unique_fd.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

std::string fileErrorMessage(int errorNumber) {
    switch (errorNumber) {
    case ENOENT:
        return "File not found";
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
        return "File access denied";
    default:
        return "I/O error " + std::to_string(errorNumber);
    }
}

std::string fileErrorReason(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
        return "the disk is full";
    case EDQUOT:
        return "the disk quota is used up";
    case EFBIG:
        return "the file has reached its size limit";
    case EWOULDBLOCK:
        return "the file stayed in use elsewhere";
    case ENXIO:
        return "no program reads from it";
    case EPIPE:
        return "the program reading it has stopped";
    case EIO:
        return "the disk or device reported an error";
    default:
        return {};
    }
}

namespace detail {

namespace {

// An open file descriptor to append to, with the policy's calls and waits. SIGXFSZ and SIGPIPE
// are ignored while it is open, so that neither ends the program.
class PosixFile final : public AppendFile {
public:
    PosixFile(int fd, bool regular, const AppendPolicy& policy)
        : fd_(fd), regular_(regular), policy_(policy) {}

    [[nodiscard]] bool onDisk() const override { return regular_; }

    bool lock() override {
        return lockExclusive(fd_.get(), policy_.lockPatience, policy_.whileWaiting);
    }

    void unlock() override { ::flock(fd_.get(), LOCK_UN); }

    int size(std::int64_t& bytes) override {
        struct stat info {};
        if (::fstat(fd_.get(), &info) != 0) {
            return errno;
        }
        bytes = info.st_size;
        return 0;
    }

    std::optional<char> byteAt(std::int64_t offset) override {
        char byte = 0;
        ssize_t got = 0;
        do {
            got = ::pread(fd_.get(), &byte, 1, static_cast<off_t>(offset));
        } while (got < 0 && errno == EINTR);
        return got == 1 ? std::optional<char>(byte) : std::nullopt;
    }

    int write(std::string_view bytes, std::size_t& done) override {
        while (!bytes.empty()) {
            const ssize_t written = policy_.write
                                        ? policy_.write(fd_.get(), bytes.data(), bytes.size())
                                        : ::write(fd_.get(), bytes.data(), bytes.size());
            if (written > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(written));
                done += static_cast<std::size_t>(written);
                continue;
            }
            const int error = written == 0 ? EAGAIN : errno;
            if (error == EINTR) {
                continue;
            }
            if (error == EAGAIN && !regular_) {
                if (waitWritable(fd_.get(), policy_.stallPatience)) {
                    continue;
                }
                return EAGAIN;
            }
            return error == EAGAIN ? EIO : error;
        }
        return 0;
    }

    int sync() override {
        int result = 0;
        do {
            result = policy_.sync ? policy_.sync(fd_.get()) : ::fsync(fd_.get());
        } while (result != 0 && errno == EINTR);
        // EINVAL: a file system that cannot synchronise.
        return result == 0 || errno == EINVAL ? 0 : errno;
    }

    void truncate(std::int64_t bytes) override {
        while (::ftruncate(fd_.get(), static_cast<off_t>(bytes)) != 0 && errno == EINTR) {
        }
    }

    int close() override { return fd_.close(); }

private:
    SignalsIgnored ignored_;
    UniqueFd fd_;
    bool regular_;
    const AppendPolicy& policy_;
};

} // namespace

std::unique_ptr<AppendFile> openForAppend(const std::filesystem::path& file,
                                          const AppendPolicy& policy) {
    struct stat info {};
    bool regular = true;
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return nullptr;
        }
    } else if (S_ISDIR(info.st_mode)) {
        return nullptr;
    } else {
        regular = S_ISREG(info.st_mode);
    }

    // Opening never blocks: a pipe without a reader fails (ENXIO) instead of waiting for one.
    // Anything but a regular file is opened for writing only, so that a pipe never counts this
    // program as its reader and swallows the bytes.
    const int access = regular ? O_RDWR : O_WRONLY;
    UniqueFd fd(::open(file.c_str(), access | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        failWith(errno);
    }
    if (::fstat(fd.get(), &info) != 0) {
        failWith(errno);
    }
    if (S_ISREG(info.st_mode) != regular) {
        failWith(ENXIO); // replaced by another kind of file since it was looked at
    }
    // A regular file is written blocking. O_APPEND and O_NONBLOCK are the only status flags it
    // was opened with.
    if (regular && ::fcntl(fd.get(), F_SETFL, O_APPEND) != 0) {
        failWith(errno);
    }
    return std::make_unique<PosixFile>(fd.release(), regular, policy);
}

} // namespace detail

bool recordFileExists(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace quorvel
