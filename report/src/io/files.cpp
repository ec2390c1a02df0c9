// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/files.h"

#include "text/native_path.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>
#ifdef _WIN32
#include <io.h>
#include <random>
#include <system_error>
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace quorvel::report {

namespace {

#ifdef _WIN32
// Windows has no inode numbers (st_ino is 0): a file is known by its volume and index.
std::optional<FileId> idOfHandle(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        // A console or pipe: itself, and no other.
        return FileId{~std::uint64_t{0}, reinterpret_cast<std::uintptr_t>(handle), false};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return FileId{info.dwVolumeSerialNumber,
                  (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                  (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
}

constexpr int O_CLOEXEC = _O_NOINHERIT;
constexpr int O_NOCTTY = 0;
constexpr int O_NONBLOCK = 0;

int openPath(const std::string& path, int flags, int mode = 0) {
    return ::_wopen(nativePath(path).c_str(), flags | _O_BINARY, mode);
}

int statPath(const std::string& path, struct _stat64& st) {
    return ::_wstat64(nativePath(path).c_str(), &st);
}

int statFd(int fd, struct _stat64& st) {
    return ::_fstat64(fd, &st);
}
using Stat = struct _stat64;

// A new file beside `target` that nobody else has: `target`'s name with a random ending.
int makeTemporary(std::string& temporary) {
    std::random_device random;
    const std::string stem = temporary.substr(0, temporary.size() - 6);
    for (int attempt = 0; attempt < 100; ++attempt) {
        static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::string candidate = stem;
        for (int i = 0; i < 6; ++i) {
            candidate += letters[random() % (sizeof letters - 1)];
        }
        const int fd = openPath(candidate, _O_WRONLY | _O_CREAT | _O_EXCL | _O_NOINHERIT,
                                _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) {
            temporary = candidate;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}
#else
FileId idOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, S_ISREG(st.st_mode)};
}

int openPath(const std::string& path, int flags, int mode = 0) {
    return ::open(path.c_str(), flags, mode);
}

int statPath(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st);
}

int statFd(int fd, struct stat& st) {
    return ::fstat(fd, &st);
}
using Stat = struct stat;

int makeTemporary(std::string& temporary) {
    const int fd = ::mkstemp(temporary.data());
    if (fd >= 0) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return fd;
}
#endif

std::string errorText(int error) {
    return std::strerror(error);
}

// Temporary files still being written, removed when the program is stopped by a signal (an
// input that never ends is stopped with Ctrl-C). Plain arrays: a signal handler may only read.
constexpr int maxPending = 8;
constexpr std::size_t maxPathBytes = 4096;
#ifdef _WIN32
wchar_t pendingPaths[maxPending][maxPathBytes];
#else
char pendingPaths[maxPending][maxPathBytes];
#endif
volatile std::sig_atomic_t pendingUsed[maxPending];

extern "C" void removePendingAndStop(int signal) {
    for (int i = 0; i < maxPending; ++i) {
        if (pendingUsed[i] != 0) {
#ifdef _WIN32
            ::_wunlink(pendingPaths[i]);
#else
            ::unlink(pendingPaths[i]);
#endif
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

#ifdef _WIN32
constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGBREAK};
#else
constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
#endif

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
#ifndef _WIN32 // Windows runs a Ctrl-C handler on a thread of its own: nothing to hold back
        sigset_t held;
        ::sigemptyset(&held);
        for (const int signal : stopSignals) {
            ::sigaddset(&held, signal);
        }
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
#endif
    }
#ifdef _WIN32
    ~StopSignalsHeld() = default;
#else
    ~StopSignalsHeld() {
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
#endif
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

#ifndef _WIN32
private:
    sigset_t previous_{};
#endif
};

int remember(const std::string& path) {
#ifdef _WIN32
    const std::wstring native = nativePath(path).wstring();
#else
    const std::string& native = path;
#endif
    if (native.size() >= maxPathBytes) {
        return -1;
    }
    for (int i = 0; i < maxPending; ++i) {
        if (pendingUsed[i] == 0) {
            std::copy(native.c_str(), native.c_str() + native.size() + 1, pendingPaths[i]);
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

#ifdef _WIN32
std::optional<FileId> fileId(const std::string& path) {
    const HANDLE handle = ::CreateFileW(
        nativePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    auto id = idOfHandle(handle);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
    }
    return id;
}

std::optional<FileId> fileId(int descriptor) {
    if (descriptor < 0) {
        return std::nullopt;
    }
    return idOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)));
}
#else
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
#endif

std::optional<OutputFile> OutputFile::create(const std::string& path, std::string& problem) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = nativePath(path);
    // Write beside the file a link points to, so that the link stays a link.
    if (fs::is_symlink(target, ec)) {
        target = fs::weakly_canonical(target, ec);
        if (ec) {
            problem = ec.message();
            return std::nullopt;
        }
    }
    // string() is UTF-8 on Windows too.
    const std::string targetText = target.string();
    Stat st{};
    if (statPath(targetText, st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            problem = "is a directory";
            return std::nullopt;
        }
        if (!S_ISREG(st.st_mode)) {
            const int fd = openPath(targetText, O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) {
                problem = errorText(errno);
                return std::nullopt;
            }
            return OutputFile(fd, targetText, {});
        }
    }
    std::string temporary =
        (target.parent_path() / nativePath("." + target.filename().string() + ".XXXXXX")).string();
    const StopSignalsHeld held;
    const int fd = makeTemporary(temporary);
    if (fd < 0) {
        problem = errorText(errno);
        return std::nullopt;
    }
#ifndef _WIN32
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
#endif
    OutputFile file(fd, targetText, std::move(temporary));
    file.pendingSlot_ = remember(file.temporary_);
    return file;
}

OutputFile::OutputFile(int descriptor, std::string path, std::string temporary)
    : descriptor_(descriptor), path_(std::move(path)), temporary_(std::move(temporary)) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, {})), problem_(std::move(other.problem_)),
      pendingSlot_(std::exchange(other.pendingSlot_, -1)),
      handedOver_(std::exchange(other.handedOver_, false)) {}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
    if (!temporary_.empty()) {
#ifdef _WIN32
        ::_wunlink(nativePath(temporary_).c_str());
#else
        ::unlink(temporary_.c_str());
#endif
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

void OutputFile::handOverToPath() {
#ifdef _WIN32
    if (descriptor_ >= 0 && !temporary_.empty()) {
        if (::close(std::exchange(descriptor_, -1)) != 0) {
            fail("");
        }
        handedOver_ = true;
    }
#endif
}

bool OutputFile::commit() {
    if (descriptor_ < 0 && !handedOver_) {
        return problem_.empty();
    }
    if (descriptor_ >= 0) {
        const int fd = std::exchange(descriptor_, -1);
        if (::close(fd) != 0) {
            fail("");
        }
    }
    if (!problem_.empty()) {
        return false;
    }
    if (!temporary_.empty()) {
#ifdef _WIN32
        // rename() will not replace a file on Windows.
        if (!::MoveFileExW(nativePath(temporary_).c_str(), nativePath(path_).c_str(),
                           MOVEFILE_REPLACE_EXISTING)) {
            if (problem_.empty()) {
                problem_ = std::system_category().message(static_cast<int>(::GetLastError()));
            }
            return false;
        }
#else
        if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
            fail("");
            return false;
        }
#endif
        temporary_.clear();
        forget(std::exchange(pendingSlot_, -1));
    }
    return true;
}

} // namespace quorvel::report
