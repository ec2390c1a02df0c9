// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/datafile.h"

#include "file_waits.h"
#include "quorvel/error.h"
#include "unique_fd.h"

#include <cerrno>
#include <fcntl.h>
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

FileError::FileError(int errorNumber)
    : Error(fileErrorMessage(errorNumber)), errorNumber_(errorNumber) {}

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

namespace {

using detail::failWith;

// The line end a record ends with: CR LF, else LF.
std::string_view lineEndOf(std::string_view bytes) {
    return bytes.ends_with("\r\n") ? std::string_view("\r\n") : std::string_view("\n");
}

// One append to an open file: the lock, the header, the write, and taking it back on failure.
class Appender {
public:
    Appender(int fd, bool regular, const AppendPolicy& policy)
        : fd_(fd), regular_(regular), policy_(policy) {}

    void append(std::string_view header, std::string_view bytes) {
        locked_ = detail::lockExclusive(fd_, policy_.lockPatience, policy_.whileWaiting);
        std::string whole;
        if (regular_) {
            struct stat info {};
            if (::fstat(fd_, &info) != 0) {
                failUnlocking(errno);
            }
            sizeBefore_ = info.st_size;
            std::string_view before;
            if (sizeBefore_ == 0) {
                before = header;
            } else if (!endsInLineEnd()) {
                before = lineEndOf(bytes);
            }
            if (!before.empty()) {
                whole.reserve(before.size() + bytes.size());
                whole.append(before).append(bytes);
                bytes = whole;
            }
        }
        if (const int error = writeAll(bytes); error != 0) {
            cutBack(static_cast<off_t>(bytes.size()) - static_cast<off_t>(left_));
            failUnlocking(error);
        }
        unlock();
        if (regular_) {
            synchronise(static_cast<off_t>(bytes.size()));
        }
    }

private:
    // Whether the file's last byte is CR or LF; a byte that cannot be read counts as one, so
    // that nothing is added on a guess.
    [[nodiscard]] bool endsInLineEnd() const {
        char last = '\n';
        ssize_t got = 0;
        do {
            got = ::pread(fd_, &last, 1, sizeBefore_ - 1);
        } while (got < 0 && errno == EINTR);
        return got != 1 || last == '\n' || last == '\r';
    }

    // Writes everything; returns 0 or the error number of the failure.
    int writeAll(std::string_view bytes) {
        left_ = bytes.size();
        while (!bytes.empty()) {
            const ssize_t written = policy_.write ? policy_.write(fd_, bytes.data(), bytes.size())
                                                  : ::write(fd_, bytes.data(), bytes.size());
            if (written > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(written));
                left_ = bytes.size();
                continue;
            }
            const int error = written == 0 ? EAGAIN : errno;
            if (error == EINTR) {
                continue;
            }
            if (error == EAGAIN && !regular_) {
                if (detail::waitWritable(fd_, policy_.stallPatience)) {
                    continue;
                }
                return EAGAIN;
            }
            return error == EAGAIN ? EIO : error;
        }
        return 0;
    }

    // After a failed write: takes back the `ours` bytes written so far.
    void cutBack(off_t ours) {
        if (regular_ && ours > 0) {
            takeBack(ours);
        }
    }

    void synchronise(off_t ours) {
        int result = 0;
        do {
            result = policy_.sync ? policy_.sync(fd_) : ::fsync(fd_);
        } while (result != 0 && errno == EINTR);
        if (result == 0 || errno == EINVAL) { // EINVAL: a file system that cannot synchronise
            return;
        }
        const int error = errno;
        try {
            locked_ = detail::lockExclusive(fd_, policy_.lockPatience, policy_.whileWaiting);
        } catch (const Error&) {
            failWith(error); // the others still hold the file: leave it as it is
        }
        takeBack(ours);
        failUnlocking(error);
    }

    // Restores the size the file had before this append, if the file ends with our `ours`
    // bytes: a writer that appended after us, with or without the lock, keeps its bytes.
    void takeBack(off_t ours) {
        struct stat info {};
        if (::fstat(fd_, &info) != 0 || info.st_size != sizeBefore_ + ours) {
            return;
        }
        while (::ftruncate(fd_, sizeBefore_) != 0 && errno == EINTR) {
        }
    }

    void unlock() {
        if (locked_) {
            ::flock(fd_, LOCK_UN);
            locked_ = false;
        }
    }

    [[noreturn]] void failUnlocking(int error) {
        unlock();
        failWith(error);
    }

    int fd_;
    bool regular_;
    const AppendPolicy& policy_;
    bool locked_ = false;
    off_t sizeBefore_ = 0;
    std::size_t left_ = 0;
};

} // namespace

bool recordFileExists(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

Appended appendRecord(const std::filesystem::path& file, std::string_view bytes,
                      const AppendPolicy& policy) {
    return appendRecordWithHeader(file, {}, bytes, policy);
}

Appended appendRecordWithHeader(const std::filesystem::path& file, std::string_view header,
                                std::string_view bytes, const AppendPolicy& policy) {
    struct stat info {};
    bool regular = true;
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return Appended::noFile;
        }
    } else if (S_ISDIR(info.st_mode)) {
        return Appended::noFile;
    } else {
        regular = S_ISREG(info.st_mode);
    }

    // Opening never blocks: a pipe without a reader fails (ENXIO) instead of waiting for one.
    // Anything but a regular file is opened for writing only, so that a pipe never counts this
    // program as its reader and swallows the bytes.
    const int access = regular ? O_RDWR : O_WRONLY;
    detail::UniqueFd fd(
        ::open(file.c_str(), access | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        failWith(errno);
    }
    if (::fstat(fd.get(), &info) != 0) {
        failWith(errno);
    }
    if (S_ISREG(info.st_mode) != regular) {
        failWith(ENXIO); // replaced by another kind of file since it was looked at
    }
    if (regular) {
        const int flags = ::fcntl(fd.get(), F_GETFL);
        if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
            failWith(errno);
        }
    }

    detail::withSignalsIgnored([&] { Appender(fd.get(), regular, policy).append(header, bytes); });
    if (const int error = fd.close(); error != 0) {
        failWith(error);
    }
    return Appended::written;
}

Appended appendResult(const std::filesystem::path& file, std::string_view line,
                      const AppendPolicy& policy) {
    std::string record(line);
    record += "\r\n";
    return appendRecord(file, record, policy);
}

} // namespace quorvel
