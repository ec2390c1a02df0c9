// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quorvel::report {

namespace {

FileId idOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, S_ISREG(st.st_mode)};
}

std::string errorText(int error) {
    return std::strerror(error);
}

// Temporary files still being written, removed when the program is stopped by a signal (an
// input that never ends is stopped with Ctrl-C). Plain arrays: a signal handler may only read.
constexpr int maxPending = 8;
constexpr std::size_t maxPathBytes = 4096;
char pendingPaths[maxPending][maxPathBytes];
volatile std::sig_atomic_t pendingUsed[maxPending];

extern "C" void removePendingAndStop(int signal) {
    for (int i = 0; i < maxPending; ++i) {
        if (pendingUsed[i] != 0) {
            ::unlink(pendingPaths[i]);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds back the stop signals while a temporary file is made and remembered, so that a stop in
// between cannot leave the file behind; a signal that came meanwhile is handled on release.
class StopSignalsHeld {
public:
    StopSignalsHeld() {
        static const bool handlersSet = [] {
            for (const int signal : stopSignals) {
                std::signal(signal, removePendingAndStop);
            }
            return true;
        }();
        (void)handlersSet;
        sigset_t held;
        ::sigemptyset(&held);
        for (const int signal : stopSignals) {
            ::sigaddset(&held, signal);
        }
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~StopSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

int remember(const std::string& path) {
    if (path.size() >= maxPathBytes) {
        return -1;
    }
    for (int i = 0; i < maxPending; ++i) {
        if (pendingUsed[i] == 0) {
            std::memcpy(pendingPaths[i], path.c_str(), path.size() + 1);
            pendingUsed[i] = 1;
            return i;
        }
    }
    return -1;
}

void forget(int slot) {
    if (slot >= 0) {
        pendingUsed[slot] = 0;
    }
}

} // namespace

std::optional<FileId> fileId(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return idOf(st);
}

std::optional<FileId> fileId(int descriptor) {
    struct stat st {};
    if (descriptor < 0 || ::fstat(descriptor, &st) != 0) {
        return std::nullopt;
    }
    return idOf(st);
}

std::optional<OutputFile> OutputFile::create(const std::string& path, std::string& problem) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = path;
    // Write beside the file a link points to, so that the link stays a link.
    if (fs::is_symlink(target, ec)) {
        target = fs::weakly_canonical(target, ec);
        if (ec) {
            problem = ec.message();
            return std::nullopt;
        }
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            problem = "is a directory";
            return std::nullopt;
        }
        if (!S_ISREG(st.st_mode)) {
            const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) {
                problem = errorText(errno);
                return std::nullopt;
            }
            return OutputFile(fd, target.string(), {});
        }
    }
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const StopSignalsHeld held;
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        problem = errorText(errno);
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The permissions a new file would get; an existing file keeps its own.
    mode_t mode = 0;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    OutputFile file(fd, target.string(), std::move(temporary));
    file.pendingSlot_ = remember(file.temporary_);
    return file;
}

OutputFile::OutputFile(int descriptor, std::string path, std::string temporary)
    : descriptor_(descriptor), path_(std::move(path)), temporary_(std::move(temporary)) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, {})), problem_(std::move(other.problem_)),
      pendingSlot_(std::exchange(other.pendingSlot_, -1)) {}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
    forget(pendingSlot_);
}

void OutputFile::fail(std::string_view what) {
    if (problem_.empty()) {
        problem_ = std::string(what) + errorText(errno);
    }
}

bool OutputFile::write(std::string_view bytes) {
    if (!problem_.empty() || descriptor_ < 0) {
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(descriptor_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            fail("");
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool OutputFile::commit() {
    if (descriptor_ < 0) {
        return problem_.empty();
    }
    const int fd = std::exchange(descriptor_, -1);
    if (::close(fd) != 0) {
        fail("");
    }
    if (!problem_.empty()) {
        return false;
    }
    if (!temporary_.empty()) {
        if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
            fail("");
            return false;
        }
        temporary_.clear();
        forget(std::exchange(pendingSlot_, -1));
    }
    return true;
}

} // namespace quorvel::report
