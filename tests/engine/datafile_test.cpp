// SPDX-License-Identifier: GPL-3.0-or-later
#include "append_copies.h"
#include "quorvel/datafile.h"
#include "quorvel/error.h"
#include "quorvel/testing/append_error.h"
#include "quorvel/testing/temp_dir.h"
#include "quorvel/testing/word_files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <sched.h>
#include <sstream>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace quorvel;
using namespace quorvel::testing;
using namespace std::chrono_literals;

namespace {

// Runs `body` in a child process and returns what it returned, or how the child ended when it
// did not return. A child that hangs is ended after 10 s.
std::string inChild(const std::function<std::string()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return "(no pipe)";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::alarm(10);
        const std::string result = body();
        (void)!::write(pipeFds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
        return "(killed by signal " + std::to_string(WTERMSIG(status)) + ")";
    }
    return out;
}

// Runs `body` as a user without root's rights: an unprivileged child of root drops to
// `nobody`; anyone else runs it as they are.
std::string unprivileged(const std::function<std::string()>& body) {
    return inChild([&] {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr) {
                return std::string("(the system has no user 'nobody')");
            }
            if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0 ||
                ::geteuid() == 0) {
                return std::string("(could not drop privileges)");
            }
        }
        return body();
    });
}

// Waits for each child and expects it to have exited with status 0.
void expectAllSucceeded(const std::vector<pid_t>& children) {
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a writer failed: status " << status;
    }
}

const std::string kept = "Older: 50: 0: Svensk 5k 1 0 0 0 0: 1 \r\n";
const std::string line = "Tester: 0: 0: English 5K 0 0 0 0 0: 0 ";

} // namespace

class DataFile : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir.path() / "quorvel_dat.txt";
};

TEST_F(DataFile, FullDeviceIsReported) {
    std::filesystem::create_symlink("/dev/full", file);
    EXPECT_EQ(appendError(file, "X"), "I/O error 28");
}

// Root may write anything, so as root an unprivileged child tries the read-only file.
TEST_F(DataFile, ReadOnlyFileIsAccessDenied) {
    writeFile(file, kept);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_exec);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    EXPECT_EQ(unprivileged([&] { return appendError(file, "X"); }), "File access denied");
    EXPECT_EQ(readFile(file), kept);
}

// A failure to open is reported with its own message, even when it is our own limit.
TEST_F(DataFile, TooManyOpenFiles) {
    writeFile(file, "");
    const std::string result = inChild([&] {
        // A sanitizer runtime checks an object's type with a pipe the first time it meets the
        // type; it meets it here, while descriptors are still free.
        { const FileError seen(EMFILE); }
        std::vector<int> fds;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) {
            fds.push_back(fd);
            if (fds.size() > 100000) {
                return std::string("(no descriptor limit)");
            }
        }
        std::string message = "(no error)";
        try {
            appendResult(file, "X");
        } catch (const Error& error) {
            // Give the descriptors back first: sanitizer runtimes need some to check the call.
            for (const int fd : fds) {
                ::close(fd);
            }
            message = error.message();
        }
        return message;
    });
    EXPECT_EQ(result, "Too many open files");
    EXPECT_EQ(readFile(file), "");
}

// Another program holding the lock is waited for as long as the policy says, then reported.
TEST_F(DataFile, FileHeldByAnotherWriterIsReportedAfterTheWait) {
    writeFile(file, kept);
    const int other = ::open(file.c_str(), O_RDWR);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    AppendPolicy policy;
    policy.lockPatience = 30ms;
    EXPECT_EQ(appendError(file, line, policy), "I/O error " + std::to_string(EWOULDBLOCK));
    ::close(other);
    EXPECT_EQ(readFile(file), kept);
}

// A window waiting for the lock is called back meanwhile, so that it can paint; it goes on as
// soon as the lock is free, and gives up after the same patience as without the call.
TEST_F(DataFile, WaitForTheLockCallsBackMeanwhile) {
    writeFile(file, kept);
    int other = ::open(file.c_str(), O_RDWR);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    AppendPolicy policy;
    policy.lockPatience = 10s;
    int calls = 0;
    policy.whileWaiting = [&] {
        if (++calls == 5) {
            ::close(other); // the other writer is done
            other = -1;
        }
    };
    EXPECT_EQ(appendError(file, line, policy), "(no error)");
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(readFile(file), kept + line + "\r\n");

    other = ::open(file.c_str(), O_RDWR);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    policy.lockPatience = 100ms;
    calls = 0;
    policy.whileWaiting = [&] { ++calls; };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(appendError(file, line, policy), "I/O error " + std::to_string(EWOULDBLOCK));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_GE(calls, 3);
    ::close(other);
    EXPECT_EQ(readFile(file), kept + line + "\r\n");
}

// The waiting writer takes the lock as soon as it is released, not at the end of its patience.
TEST_F(DataFile, WaitingWriterGoesOnWhenTheLockIsReleased) {
    writeFile(file, "");
    const int other = ::open(file.c_str(), O_RDWR);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::usleep(50'000);
        ::_exit(::write(other, "first\r\n", 7) == 7 && ::flock(other, LOCK_UN) == 0 ? 0 : 1);
    }
    ::close(other);
    AppendPolicy policy;
    policy.lockPatience = 60s; // a late wake-up would make the test slow, not wrong
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(appendError(file, line, policy), "(no error)");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    expectAllSucceeded({holder});
    EXPECT_EQ(readFile(file), "first\r\n" + line + "\r\n");
}

// How a file system fails part-way through an append. Each runs in a child process in `dir` with a
// data file holding `kept`, and returns the error message of appending `line`; afterwards the
// medium works again.
struct FailingMedium {
    const char* name;
    const char* message;
    std::function<std::string(const std::filesystem::path& file)> appendFailing;
};

void PrintTo(const FailingMedium& c, std::ostream* os) {
    *os << c.name;
}

namespace {

// Writes `text` to a file of the process's own in /proc in one call.
bool writeProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool written =
        fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) {
        ::close(fd);
    }
    return written;
}

// Gives this process a mount namespace of its own, where it may mount a file system that no
// other process sees. Root needs nothing more; anyone else becomes root of a user namespace of
// their own first, as themselves on the files outside. False where the system allows neither.
bool ownMountNamespace() {
    if (::geteuid() == 0) {
        return ::unshare(CLONE_NEWNS) == 0;
    }
    const auto uid = std::to_string(::geteuid());
    const auto gid = std::to_string(::getegid());
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
           writeProcFile("/proc/self/setgroups", "deny") &&
           writeProcFile("/proc/self/uid_map", "0 " + uid + " 1") &&
           writeProcFile("/proc/self/gid_map", "0 " + gid + " 1");
}

const std::string noTmpfs = "(no tmpfs: the system allows no mount namespace of our own)";

// A real full file system: a tmpfs of two pages, one of them taken by another file, in a
// mount namespace of this child's own.
std::string fullFileSystem(const std::filesystem::path& file) {
    const auto mountPoint = file.parent_path() / "small";
    std::filesystem::create_directory(mountPoint);
    if (!ownMountNamespace() || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("quorvel-test", mountPoint.c_str(), "tmpfs", 0, "size=8k") != 0) {
        return noTmpfs;
    }
    const auto small = mountPoint / file.filename();
    const auto ballast = mountPoint / "ballast";
    // The data file fills its first page but for 20 bytes; the ballast takes the other page.
    const std::string before = kept + std::string(4096 - 20 - kept.size(), '#');
    writeFile(small, before);
    writeFile(ballast, std::string(4096, 'b'));
    if (readFile(small) != before || readFile(ballast).size() != 4096) {
        return std::string("(could not fill the file system)");
    }
    std::string result = appendError(small, line);
    if (readFile(small) != before) {
        result += " (file changed: " + std::to_string(readFile(small).size()) + " bytes)";
    }
    std::filesystem::remove(ballast);
    const std::string next = appendError(small, "Next: 0: 0: English 5K 0 0 0 0 0: 0 ");
    if (readFile(small) != before + "\r\nNext: 0: 0: English 5K 0 0 0 0 0: 0 \r\n") {
        result += " (next line: " + next + ")";
    }
    // The file outside holds only `kept`; the test checks it as for any other medium.
    return result;
}

// The file-size limit lies 10 bytes past the end of the file.
std::string fileSizeLimit(const std::filesystem::path& file) {
    const rlimit limit{kept.size() + 10, kept.size() + 10};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        return std::string("(no file-size limit)");
    }
    return appendError(file, line);
}

} // namespace

class FailingFileSystem : public DataFile, public ::testing::WithParamInterface<FailingMedium> {};

// A failed append leaves the file exactly as it was and says so; the next result then starts
// its own line instead of being glued to half of this one.
TEST_P(FailingFileSystem, LeavesTheFileAsItWas) {
    writeFile(file, kept);
    const std::string message = inChild([&] { return GetParam().appendFailing(file); });
    if (message == noTmpfs) {
        GTEST_SKIP() << message;
    }
    EXPECT_EQ(readFile(file), kept);
    EXPECT_EQ(message, GetParam().message);
    appendResult(file, "Next: 0: 0: English 5K 0 0 0 0 0: 0 ");
    EXPECT_EQ(readFile(file), kept + "Next: 0: 0: English 5K 0 0 0 0 0: 0 \r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Media, FailingFileSystem,
    ::testing::Values(FailingMedium{"full_file_system", "I/O error 28", fullFileSystem},
                      FailingMedium{"file_size_limit", "I/O error 27", fileSizeLimit}),
    [](const auto& info) { return std::string(info.param.name); });

// A named pipe as the data file: never a hang, never a line dropped without a message.
class DataPipe : public DataFile {
protected:
    void SetUp() override { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }
    AppendPolicy policy = [] {
        AppendPolicy p;
        p.stallPatience = 20ms;
        return p;
    }();
};

TEST_F(DataPipe, WithoutAReaderIsAnError) {
    EXPECT_EQ(inChild([&] { return appendError(file, line, policy); }),
              "I/O error " + std::to_string(ENXIO));
}

TEST_F(DataPipe, ReaderGetsTheWholeLine) {
    const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(inChild([&] { return appendError(file, line, policy); }), "(no error)");
    char buffer[256];
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))),
              line + "\r\n");
}

TEST_F(DataPipe, FullPipeIsWaitedForBrieflyThenAnError) {
    const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    const int filler = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'f');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    ::close(filler);
    EXPECT_EQ(inChild([&] { return appendError(file, line, policy); }),
              "I/O error " + std::to_string(EAGAIN));
    ::close(reader);
}

// A copy killed right after its first write call leaves its whole line: the line and its end
// go to the system in one call.
TEST_F(DataFile, LineAndLineEndGoInOneWrite) {
    writeFile(file, kept);
    AppendPolicy policy;
    policy.write = [](int fd, const void* bytes, std::size_t count) {
        const ssize_t written = ::write(fd, bytes, count);
        ::raise(SIGKILL);
        return written;
    };
    EXPECT_EQ(inChild([&] { return appendError(file, line, policy); }), "(killed by signal 9)");
    EXPECT_EQ(readFile(file), kept + line + "\r\n");
}

// A copy killed at any moment while appending leaves whole lines behind. The one exception is
// the system's: a write to a file that crosses a page is cut short at the page boundary once
// its writer is killed, so the start of that line may stay. It then stands on a line of its
// own: the next append begins with a line end, and no record is ever joined to it.
TEST_F(DataFile, KilledWriterLeavesWholeLinesOrAStartOnItsOwnLine) {
    writeFile(file, "");
    const std::string record(200, 'k');
    std::srand(20261215);
    for (int round = 0; round < 40; ++round) {
        const auto sizeBefore = std::filesystem::file_size(file);
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (;;) {
                appendResult(file, record);
            }
        }
        // Once the writer is under way, kill it at a random moment of its next appends.
        for (int wait = 0; wait < 5000 && std::filesystem::file_size(file) == sizeBefore; ++wait) {
            ::usleep(1000);
        }
        ::usleep(static_cast<useconds_t>(std::rand() % 3000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    const std::string text = readFile(file);
    int whole = 0;
    int starts = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string_view line = std::string_view(text).substr(at, end - at);
        if (line == record) {
            ++whole;
        } else {
            ASSERT_TRUE(!line.empty() && record.starts_with(line)) << "at byte " << at;
            ++starts;
        }
        // CR LF, or a lone CR or LF where a write was cut inside the line end; the last
        // line may have none when its writer was killed in it
        at = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    }
    EXPECT_GE(whole, 40) << "a writer was killed before its first line";
    EXPECT_LE(starts, 40);
}

TEST(FileErrorMessage, MapsSystemErrors) {
    EXPECT_EQ(fileErrorMessage(ENOENT), "File not found");
    EXPECT_EQ(fileErrorMessage(ENAMETOOLONG), "Invalid filename");
    EXPECT_EQ(fileErrorMessage(ENFILE), "Too many open files");
    EXPECT_EQ(fileErrorMessage(EROFS), "File access denied");
    EXPECT_EQ(fileErrorMessage(EIO), "I/O error 5");
    EXPECT_EQ(fileErrorReason(EACCES), "");
}

// What the shared append tests need of this system.
namespace quorvel::testing {

const SystemErrors systemErrors{ENOSPC, EDQUOT, ESTALE, EIO, EINVAL, EWOULDBLOCK};

AppendPolicy writeStopsShort(std::size_t bytes, int error) {
    AppendPolicy policy;
    policy.write = [bytes, error, done = std::size_t{0}](int fd, const void* data,
                                                         std::size_t count) mutable -> ssize_t {
        if (done >= bytes) {
            errno = error;
            return -1;
        }
        const ssize_t written = ::write(fd, data, std::min(count, bytes - done));
        done += static_cast<std::size_t>(std::max<ssize_t>(written, 0));
        return written;
    };
    return policy;
}

AppendPolicy syncFails(int error) {
    AppendPolicy policy;
    policy.sync = [error](int) {
        errno = error;
        return -1;
    };
    return policy;
}

// Each copy is a child process of this one.
std::string runCopies(const std::filesystem::path& file, const std::vector<Copy>& copies) {
    std::vector<pid_t> children;
    for (const Copy& copy : copies) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            AppendPolicy policy;
            policy.lockPatience = std::chrono::milliseconds(copy.patienceMs);
            if (copy.chunk > 0) {
                // Small pieces, with a pause after each: two writers that do not take turns mix
                // them.
                policy.write = [most = copy.chunk](int fd, const void* bytes, std::size_t count) {
                    const ssize_t written = ::write(fd, bytes, std::min(count, most));
                    ::usleep(50);
                    return written;
                };
            }
            policy.sync = [delay = copy.syncMs](int fd) {
                ::usleep(static_cast<useconds_t>(delay) * 1000);
                return delay > 0 ? ::fsync(fd) : 0;
            };
            try {
                for (int i = 0; i < copy.count; ++i) {
                    appendResult(file, copy.who + " " + std::to_string(i), policy);
                }
            } catch (const Error& error) {
                std::fprintf(stderr, "%s\n", error.message().c_str());
                ::_exit(1);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    std::string failures;
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            failures += "a copy ended with status " + std::to_string(status) + "\n";
        }
    }
    return failures;
}

} // namespace quorvel::testing
