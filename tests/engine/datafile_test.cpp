#include "fixtures.h"
#include "quorvel/datafile.h"
#include "quorvel/error.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

std::string appendError(const std::filesystem::path& file, std::string_view line) {
    try {
        appendResult(file, line);
    } catch (const Error& error) {
        return error.message();
    }
    return "(no error)";
}

// Runs `body` in a child process and returns what it wrote to the pipe it is given.
std::string inChild(const std::function<std::string()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return "(no pipe)";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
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
    return out;
}

} // namespace

class DataFile : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir.path() / "quorvel_dat.txt";
};

// Recording is the user's choice: without the file nothing is written or created.
TEST_F(DataFile, AbsentFileOrDirectoryIsNoFile) {
    EXPECT_EQ(appendError(file, "A: 0: 0: English 5K 0 0 0 0 0: 0 "), "(no error)");
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::create_directory(file);
    EXPECT_EQ(appendError(file, "A: 0: 0: English 5K 0 0 0 0 0: 0 "), "(no error)");
    EXPECT_TRUE(std::filesystem::is_empty(file));
}

TEST_F(DataFile, AppendsLinesWithCrLfInOrder) {
    writeFile(file, "");
    appendResult(file, "A: 50: 0: Svensk 5k 1 0 0 0 0: 1 ");
    EXPECT_EQ(readFile(file), "A: 50: 0: Svensk 5k 1 0 0 0 0: 1 \r\n");
    appendResult(file, "B\xE9: 0: 0: Svensk 5k 0 0 0 0 0: 0 ");
    EXPECT_EQ(readFile(file),
              "A: 50: 0: Svensk 5k 1 0 0 0 0: 1 \r\nB\xE9: 0: 0: Svensk 5k 0 0 0 0 0: 0 \r\n");
}

// Existing content is never rewritten: a last line without an end gets the result joined on.
TEST_F(DataFile, LastLineWithoutLineEndIsJoined) {
    writeFile(file, "old line");
    appendResult(file, "X: 0: 0: English 5K 0 0 0 0 0: 0 ");
    EXPECT_EQ(readFile(file), "old lineX: 0: 0: English 5K 0 0 0 0 0: 0 \r\n");
}

TEST_F(DataFile, FullDiskIsReported) {
    std::filesystem::create_symlink("/dev/full", file);
    EXPECT_EQ(appendError(file, "X"), "I/O error 28");
}

// Root may write anything, so an unprivileged child process tries the read-only file.
TEST_F(DataFile, ReadOnlyFileIsAccessDenied) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "the system has no user 'nobody'";
    writeFile(file, "kept\r\n");
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_exec);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    const std::string result = inChild([&] {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0 || ::getuid() == 0) {
            return std::string("(could not drop privileges)");
        }
        return appendError(file, "X");
    });
    EXPECT_EQ(result, "File access denied");
    EXPECT_EQ(readFile(file), "kept\r\n");
}

// A failure to open is reported with its own message, even when it is our own limit.
TEST_F(DataFile, TooManyOpenFiles) {
    writeFile(file, "");
    const std::string result = inChild([&] {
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

// Another program holding the file for writing is waited for a while, then reported.
TEST_F(DataFile, FileHeldByAnotherWriter) {
    writeFile(file, "");
    const int other = ::open(file.c_str(), O_RDWR);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    EXPECT_EQ(appendError(file, "X"), "I/O error " + std::to_string(EWOULDBLOCK));
    ::close(other);
    EXPECT_EQ(readFile(file), "");
}

struct WritersCase {
    int processes;
    int linesEach;
};

void PrintTo(const WritersCase& c, std::ostream* os) {
    *os << c.processes << " x " << c.linesEach;
}

class ConcurrentWriters : public DataFile, public ::testing::WithParamInterface<WritersCase> {};

// Copies of the program finishing at once neither interleave nor lose a line.
TEST_P(ConcurrentWriters, KeepWholeLinesInOrder) {
    const auto [processes, linesEach] = GetParam();
    writeFile(file, "");
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const char who = static_cast<char>('a' + p);
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0; i < linesEach; ++i) {
                try {
                    appendResult(file, std::string(60, who) + " " + std::to_string(i));
                } catch (...) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::istringstream text(readFile(file));
    int count = 0;
    std::map<char, int> next;
    for (std::string line; std::getline(text, line);) {
        ASSERT_FALSE(line.empty());
        const char who = line.front();
        ASSERT_EQ(line, std::string(60, who) + " " + std::to_string(next[who]++) + "\r");
        ++count;
    }
    EXPECT_EQ(count, processes * linesEach);
}

INSTANTIATE_TEST_SUITE_P(Processes, ConcurrentWriters,
                         ::testing::Values(WritersCase{2, 500}, WritersCase{8, 250}),
                         [](const auto& info) {
                             return std::to_string(info.param.processes) + "_processes";
                         });

// A copy killed at any moment while appending leaves only whole lines behind.
TEST_F(DataFile, KilledWriterNeverLeavesHalfALine) {
    writeFile(file, "");
    const std::string line(200, 'k');
    std::srand(20261215);
    for (int round = 0; round < 40; ++round) {
        const auto sizeBefore = std::filesystem::file_size(file);
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (;;) {
                appendResult(file, line);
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
    const std::string record = line + "\r\n";
    ASSERT_GE(text.size(), 40 * (line.size() + 2)) << "a writer was killed before its first line";
    ASSERT_EQ(text.size() % record.size(), 0u);
    for (std::size_t at = 0; at < text.size(); at += record.size()) {
        ASSERT_EQ(text.compare(at, record.size(), record), 0) << "at byte " << at;
    }
}

TEST(FileErrorMessage, MapsSystemErrors) {
    EXPECT_EQ(fileErrorMessage(ENOENT), "File not found");
    EXPECT_EQ(fileErrorMessage(ENAMETOOLONG), "Invalid filename");
    EXPECT_EQ(fileErrorMessage(ENFILE), "Too many open files");
    EXPECT_EQ(fileErrorMessage(EROFS), "File access denied");
    EXPECT_EQ(fileErrorMessage(EIO), "I/O error 5");
}
