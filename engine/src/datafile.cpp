// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/datafile.h"

#include "quorvel/error.h"
#include "unique_fd.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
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

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

[[noreturn]] void fail(int errorNumber) {
    throw Error(fileErrorMessage(errorNumber));
}

// While alive, going past the file-size limit and writing to a pipe whose reader has gone are
// failed calls (EFBIG, EPIPE) instead of signals that end the program.
class SignalsIgnored {
public:
    SignalsIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &oldXfsz_);
        ::sigaction(SIGPIPE, &ignore, &oldPipe_);
    }
    SignalsIgnored(const SignalsIgnored&) = delete;
    SignalsIgnored& operator=(const SignalsIgnored&) = delete;
    ~SignalsIgnored() {
        // An ignored signal is discarded when raised, so nothing is left to arrive later.
        ::sigaction(SIGPIPE, &oldPipe_, nullptr);
        ::sigaction(SIGXFSZ, &oldXfsz_, nullptr);
    }

private:
    struct sigaction oldXfsz_ {};
    struct sigaction oldPipe_ {};
};

void onWakeUp(int /*signal*/) {}

// Interrupts a blocking call of the calling thread once `after` has passed, and again every
// few milliseconds until destroyed (so a wake-up that comes just before the call blocks is not
// lost). It uses a realtime signal that nothing else in the program uses.
class WakeUp {
public:
    explicit WakeUp(milliseconds after) : signal_(SIGRTMIN + 4) {
        struct sigaction action {};
        action.sa_handler = onWakeUp; // without SA_RESTART, so the blocking call returns EINTR
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_, &action, &oldAction_);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal_);
        ::pthread_sigmask(SIG_UNBLOCK, &set, &oldMask_);

        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = signal_;
        event._sigev_un._tid = ::gettid();
        armed_ = ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
        if (armed_) {
            const auto first = std::max(after, milliseconds(1));
            itimerspec when{};
            when.it_value.tv_sec = static_cast<time_t>(first.count() / 1000);
            when.it_value.tv_nsec = static_cast<long>(first.count() % 1000) * 1'000'000;
            when.it_interval.tv_nsec = 5'000'000;
            armed_ = ::timer_settime(timer_, 0, &when, nullptr) == 0;
            if (!armed_) {
                ::timer_delete(timer_);
            }
        }
    }
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;
    ~WakeUp() {
        if (armed_) {
            ::timer_delete(timer_);
        }
        // Take a wake-up still pending before the previous handling returns.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal_);
        ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
        const timespec now{};
        while (::sigtimedwait(&set, nullptr, &now) > 0) {
        }
        ::sigaction(signal_, &oldAction_, nullptr);
        ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
    }

    // False when the system gave no timer; the caller then polls.
    [[nodiscard]] bool armed() const { return armed_; }

private:
    int signal_;
    struct sigaction oldAction_ {};
    sigset_t oldMask_{};
    timer_t timer_{};
    bool armed_ = false;
};

// Takes the exclusive lock, waiting in turn for the writers before us for at most `patience`.
// False when the file system has no locks: the bytes are then appended unlocked, and O_APPEND
// still keeps a single write whole.
bool lockExclusive(int fd, milliseconds patience) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
        return false;
    }
    const auto deadline = Clock::now() + patience;
    const WakeUp wakeUp(patience);
    for (;;) {
        if (::flock(fd, wakeUp.armed() ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        if (Clock::now() >= deadline) {
            fail(EWOULDBLOCK);
        }
        if (!wakeUp.armed()) {
            std::this_thread::sleep_for(milliseconds(10));
        }
    }
}

// Waits until a pipe, socket or device takes bytes again; false after `patience`.
bool waitWritable(int fd, milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{fd, POLLOUT, 0};
        const int result = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (result > 0) {
            return true; // writable, or an error that the next write reports
        }
        if (result < 0 && errno != EINTR) {
            return false;
        }
    }
}

class Appender {
public:
    Appender(int fd, bool regular, const AppendPolicy& policy)
        : fd_(fd), regular_(regular), policy_(policy) {}

    void append(std::string_view header, std::string_view bytes) {
        locked_ = lockExclusive(fd_, policy_.lockPatience);
        std::string withHeader;
        if (regular_) {
            struct stat info {};
            if (::fstat(fd_, &info) != 0) {
                failUnlocking(errno);
            }
            sizeBefore_ = info.st_size;
            if (sizeBefore_ == 0 && !header.empty()) {
                withHeader.reserve(header.size() + bytes.size());
                withHeader.append(header).append(bytes);
                bytes = withHeader;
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
                if (waitWritable(fd_, policy_.stallPatience)) {
                    continue;
                }
                return EAGAIN;
            }
            return error == EAGAIN ? EIO : error;
        }
        return 0;
    }

    // Restores the size the file had before this append, if what follows it is only ours.
    void cutBack(off_t ours) {
        if (!regular_ || ours <= 0) {
            return;
        }
        // Without the lock, check that no other writer has appended after us.
        struct stat info {};
        if (!locked_ && (::fstat(fd_, &info) != 0 || info.st_size != sizeBefore_ + ours)) {
            return;
        }
        while (::ftruncate(fd_, sizeBefore_) != 0 && errno == EINTR) {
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
        // Take our bytes back, unless other writers have appended since.
        try {
            locked_ = lockExclusive(fd_, policy_.lockPatience);
        } catch (const Error&) {
            fail(error); // the others still hold the file: leave it as it is
        }
        struct stat info {};
        if (::fstat(fd_, &info) == 0 && info.st_size == sizeBefore_ + ours) {
            while (::ftruncate(fd_, sizeBefore_) != 0 && errno == EINTR) {
            }
        }
        failUnlocking(error);
    }

    void unlock() {
        if (locked_) {
            ::flock(fd_, LOCK_UN);
            locked_ = false;
        }
    }

    [[noreturn]] void failUnlocking(int error) {
        unlock();
        fail(error);
    }

    int fd_;
    bool regular_;
    const AppendPolicy& policy_;
    bool locked_ = false;
    off_t sizeBefore_ = 0;
    std::size_t left_ = 0;
};

} // namespace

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
        fail(errno);
    }
    if (::fstat(fd.get(), &info) != 0) {
        fail(errno);
    }
    if (S_ISREG(info.st_mode) != regular) {
        fail(ENXIO); // replaced by another kind of file since it was looked at
    }
    if (regular) {
        const int flags = ::fcntl(fd.get(), F_GETFL);
        if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
            fail(errno);
        }
    }

    const SignalsIgnored signalsIgnored;
    Appender(fd.get(), regular, policy).append(header, bytes);
    if (const int error = fd.close(); error != 0) {
        fail(error);
    }
    return Appended::written;
}

void appendResult(const std::filesystem::path& file, std::string_view line,
                  const AppendPolicy& policy) {
    std::string record(line);
    record += "\r\n";
    appendRecord(file, record, policy);
}

} // namespace quorvel
