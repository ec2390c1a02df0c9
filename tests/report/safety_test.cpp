// SPDX-License-Identifier: GPL-3.0-or-later
// The report program never harms a data file and never chokes on one: each test here is a
// way a teacher's slip or a hostile name once cost data.
#include "cli/cli.h"
#include "input/data_file.h"
#include "program_fixture.h"
#include "quorvel/testing/temp_dir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#ifndef _WIN32 // pipes, child processes and signals: POSIX only
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace quorvel::report;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view good = "Tester: 500: 300: English 5K 4 3 2 1 0: 1 \r\n";

class Safety : public quorvel::report::test_support::ProgramFixture {};

} // namespace

// Swapped arguments: the data file named where an output belongs is refused and kept.
TEST_F(Safety, OutputThatIsAnInputIsRefused) {
    const std::string data = write("quorvel_dat.txt", good);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--html", data, path("report.html")},
          std::vector<std::string>{"-o", data, data},
          std::vector<std::string>{"--output=" + data, "--html", path("r.html"), data}}) {
        EXPECT_EQ(run(args), ExitCode::usage) << args[0];
        EXPECT_EQ(read(data), good) << args[0];
        EXPECT_NE(err_.str().find("refusing"), std::string::npos) << err_.str();
    }
    EXPECT_FALSE(fs::exists(path("r.html")));
}

// The same file under another name, through a symbolic or a hard link, is the same input.
TEST_F(Safety, SameFileThroughALinkIsRefused) {
    const std::string data = write("quorvel_dat.txt", good);
#ifdef _WIN32 // symbolic links need an administrator there: hard links only
    fs::create_hard_link(data, path("table.csv"));
#else
    fs::create_symlink(data, path("table.csv"));
#endif
    fs::create_hard_link(data, path("page.html"));
    EXPECT_EQ(run({"-o", path("table.csv"), data}), ExitCode::usage);
    EXPECT_EQ(run({"--html", path("page.html"), path("table.csv")}), ExitCode::usage);
    EXPECT_EQ(read(data), good);
#ifndef _WIN32
    EXPECT_TRUE(fs::is_symlink(path("table.csv")));
#endif
}

// Another data file is not an output to overwrite, unless asked for.
TEST_F(Safety, FileHoldingResultLinesNeedsForce) {
    const std::string data = write("a_dat.txt", good);
    const std::string other = write("b_dat.txt", "Ann: 0: 0: English 5K 0 0 0 0 0: 0 \r\n");
    EXPECT_EQ(run({"-o", other, data}), ExitCode::usage);
    EXPECT_NE(err_.str().find("--force"), std::string::npos) << err_.str();
    EXPECT_EQ(read(other), "Ann: 0: 0: English 5K 0 0 0 0 0: 0 \r\n");
    EXPECT_EQ(run({"--force", "-o", other, data}), ExitCode::ok);
    EXPECT_NE(read(other).find(",Tester,"), std::string::npos);
}

// Without any input read, no output is made or changed.
TEST_F(Safety, NothingWrittenWithoutInput) {
    const std::string earlier = write("t.csv", "earlier table\r\n");
    EXPECT_EQ(run({"-o", earlier, "--html", path("r.html"), path("missing.txt")}),
              ExitCode::inputProblem);
    EXPECT_EQ(read(earlier), "earlier table\r\n");
    EXPECT_FALSE(fs::exists(path("r.html")));
    EXPECT_EQ(run({path("missing.txt")}), ExitCode::inputProblem);
    EXPECT_EQ(out_.str(), "");
}

// A name of a few hundred kilobytes shaped like 20,000 results is read in one pass.
TEST_F(Safety, LongJoinedLine) {
    std::string line;
    constexpr int parts = 20000;
    for (int i = 0; i < parts; ++i) {
        line += "P: 50: 50: English 5K 1 0 0 0 0: 0 ";
    }
    line += "Last: 0: 0: English 5K 0 0 0 0 0: 0 \r\n";
    const auto start = std::chrono::steady_clock::now();
    const DataFile data = readDataFile(line + std::string(good), "dat.txt");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(data.records.size(), parts + 2u);
    EXPECT_TRUE(data.records[parts].flags.joined);
    EXPECT_EQ(data.records[parts].result.name, "Last");
    EXPECT_FALSE(data.records[parts + 1].flags.joined);
    // Generous: linear reading takes milliseconds.
    EXPECT_LT(seconds.count(), 20.0);
}

// A line longer than 1 MiB is skipped with a message; the lines after it are read.
TEST_F(Safety, OverlongLineIsSkipped) {
    const std::string data =
        write("dat.txt", std::string(2 * 1024 * 1024, 'x') + "\r\n" + std::string(good));
    EXPECT_EQ(run({data}), ExitCode::inputProblem);
    EXPECT_NE(err_.str().find(data + ":1: skipped, longer than 1048576 bytes"), std::string::npos)
        << err_.str().substr(0, 200);
    EXPECT_LT(err_.str().size(), 1000u);
    EXPECT_NE(out_.str().find("dat.txt,2,Tester,"), std::string::npos);
}

// A name that holds a whole result is no second candidate in the summaries, and the page asks
// a person to check the line; with a list that is not one of the test's, it stays a name.
TEST_F(Safety, ForgedName) {
    const std::string data =
        write("dat.txt", std::string(good) +
                             "Bob: 5000: 5000: English 5K 20 20 20 20 20: 0 Eve: 100: 100: "
                             "English 5K 1 1 0 0 0: 0 \r\n"
                             "Al: 5000: 5000: Klingon 5K 20 20 20 20 20: 0 Zed: 0: 0: English "
                             "5K 0 0 0 0 0: 0 \r\n");
    EXPECT_EQ(run({"--html", path("r.html"), "-o", path("t.csv"), data}), ExitCode::ok);
    const std::string html = read(path("r.html"));
    // Bob and Eve wait to be checked; the result named "Al: ... Zed" answered no to all.
    EXPECT_NE(html.find("<h3>English 5K <span class=\"n\">4 results; 3 left out of the "
                        "summaries</span>"),
              std::string::npos);
    EXPECT_NE(html.find("Lines to check"), std::string::npos);
    EXPECT_NE(html.find(data + ":2"), std::string::npos);
    const std::string csv = read(path("t.csv"));
    EXPECT_NE(csv.find(",2,Bob,English 5K,English,20,20,20,20,20,0,"), std::string::npos);
    EXPECT_NE(csv.find(",3,Al: 5000: 5000: Klingon 5K 20 20 20 20 20: 0 Zed,"), std::string::npos);
}

// Control characters reach no output raw: C1 bytes in the table, NUL in a message.
TEST_F(Safety, NoControlCharactersInOutputs) {
    using namespace std::literals;
    const std::string data = write("dat.txt", "A\x81z: 0: 0: English 5K 0 0 0 0 0: 0 \r\n"
                                              "bad\0line\x1B[2J\r\n"sv);
    EXPECT_EQ(run({data}), ExitCode::inputProblem);
    const std::string csv = out_.str();
    EXPECT_NE(csv.find(",A\uFFFDz,"), std::string::npos) << csv;
    for (const std::string& text : {csv, err_.str()}) {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte >= 0x20 || c == '\r' || c == '\n' || c == ',') << int(byte);
        }
        EXPECT_EQ(text.find("\xC2\x81"), std::string::npos);
    }
}

// The page opens at any size: at most --max-rows candidates (1000 by default), and it says
// how many were left out.
TEST_F(Safety, PageCapped) {
    std::string lines;
    for (int i = 0; i < 1500; ++i) {
        lines +=
            "\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&"
            "\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&\"&"
            ": 0: 0: List &\"" +
            std::to_string(i) + std::string(300, '&') + " 0 0 0 0 0: 0 \r\n";
    }
    const std::string data = write("dat.txt", lines);
    EXPECT_EQ(run({"--html", path("r.html"), data}), ExitCode::ok);
    const std::string html = read(path("r.html"));
    EXPECT_LT(html.size(), 2u * 1000 * 1000);
    EXPECT_NE(html.find("500 rows are left out"), std::string::npos);
    EXPECT_EQ(run({"--max-rows", "10", "--html", path("r.html"), data}), ExitCode::ok);
    EXPECT_NE(read(path("r.html")).find("1490 rows are left out"), std::string::npos);
}

#ifndef _WIN32
// Standard input is a stream: a result written into a pipe comes out of the table before the
// pipe is closed.
TEST(Stream, PipeIsReadAsItComes) {
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::execl(QUORVEL_REPORT_BINARY, QUORVEL_REPORT_BINARY, "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    ASSERT_EQ(::write(toChild[1], good.data(), good.size()), static_cast<ssize_t>(good.size()));
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.find(",Tester,") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{fromChild[0], POLLIN, 0};
        if (::poll(&pfd, 1, 100) == 1) {
            char buffer[4096];
            const ssize_t n = ::read(fromChild[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            seen.append(buffer, static_cast<std::size_t>(n));
        }
    }
    EXPECT_NE(seen.find("(standard input),1,Tester,"), std::string::npos) << seen;
    ::close(toChild[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fromChild[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Stopping the program while it writes (an endless pipe is stopped with Ctrl-C) leaves neither
// the output nor its temporary file.
TEST(Stream, StoppedRunLeavesNoFile) {
    const quorvel::testing::TempDir temp;
    const fs::path& dir = temp.path();
    const std::string table = (dir / "t.csv").string();
    int toChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(toChild[0], 0);
        ::close(toChild[1]);
        ::execl(QUORVEL_REPORT_BINARY, QUORVEL_REPORT_BINARY, "-o", table.c_str(), "-",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toChild[0]);
    ASSERT_EQ(::write(toChild[1], good.data(), good.size()), static_cast<ssize_t>(good.size()));
    // Wait until the temporary file is there, so the signal comes while the table is written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fs::is_empty(dir) && std::chrono::steady_clock::now() < deadline) {
        ::usleep(10000);
    }
    EXPECT_FALSE(fs::is_empty(dir));
    ::kill(child, SIGINT);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(toChild[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    EXPECT_TRUE(fs::is_empty(dir)) << fs::directory_iterator(dir)->path();
}
#endif
