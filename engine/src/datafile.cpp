#include "quorvel/datafile.h"

#include "quorvel/error.h"
#include "unique_fd.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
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

// How long to wait for another copy of the program that is appending its own line.
constexpr auto lockPatience = std::chrono::seconds(5);
constexpr auto lockRetry = std::chrono::milliseconds(10);

[[noreturn]] void fail(int errorNumber) {
    throw Error(fileErrorMessage(errorNumber));
}

void lockExclusive(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + lockPatience;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return; // the file system has no locks: append unlocked, as O_APPEND still keeps order
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            fail(EWOULDBLOCK);
        }
        std::this_thread::sleep_for(lockRetry);
    }
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

void appendResult(const std::filesystem::path& file, std::string_view line) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return;
        }
    } else if (S_ISDIR(info.st_mode)) {
        return;
    }

    detail::UniqueFd fd(::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        fail(errno);
    }
    // Held until the file is closed: others may read it, but nobody else appends meanwhile.
    lockExclusive(fd.get());

    std::string record(line);
    record += "\r\n";
    writeAll(fd.get(), record);

    // Special files (a terminal, /dev/null) cannot be synchronised; that loses nothing.
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) {
        fail(errno);
    }
    if (const int error = fd.close(); error != 0) {
        fail(error);
    }
}

} // namespace quorvel
