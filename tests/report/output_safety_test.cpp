// SPDX-License-Identifier: GPL-3.0-or-later
// Every output of the report goes the same safe way: it never replaces an input of any kind,
// two outputs never share a file, it is put in place only whole and without error, and an
// input that would never end is refused or reported.
#include "cli/cli.h"
#include "input/item_record.h"
#include "program_fixture.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <new>
#include <streambuf>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif

using namespace quorvel::report;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view good = "Tester: 500: 300: English 5K 4 3 2 1 0: 1 \r\n";
constexpr std::string_view itemHeader =
    "test_id\tfinished_utc\tname\tlist\tcode\tposition\tline\tslot\tlevel\titem\tanswer\trt_ms\n";
constexpr std::string_view itemRow =
    "0001\t2026-12-15T09:00:00.000Z\tAnn\tEnglish 5K\t0\t1\t1\t1\t1\tdog\tyes\t800\n";

class OutputSafety : public quorvel::report::test_support::ProgramFixture {
protected:
    // The files of the folder: a data file, an item record, a pseudonym key, and a data file
    // whose first line is longer than 64 KiB.
    void SetUp() override {
        ProgramFixture::SetUp();
        write("d.txt", good);
        write("quorvel_items.tsv", std::string(itemHeader) + std::string(itemRow));
        write("class.key", "a key long enough for the hash\n");
        fs::create_directory(path("roomA"));
        write("roomA/quorvel_dat.txt",
              std::string(70 * 1024, 'N') + ": 0: 0: English 5K 0 0 0 0 0: 0 \r\n");
        before_ = snapshot();
    }
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            if (entry.is_regular_file()) {
                files[fs::relative(entry.path(), dir_).string()] = read(entry.path());
            }
        }
        return files;
    }
    static std::vector<std::string> names(const std::map<std::string, std::string>& files) {
        std::vector<std::string> all;
        for (const auto& [name, bytes] : files) {
            all.push_back(name);
        }
        return all;
    }
    std::vector<std::string> inDir(std::vector<std::string> args) const {
        for (std::string& arg : args) {
            if (!arg.starts_with("-") && arg.find('.') != std::string::npos) {
                arg = path(arg);
            }
        }
        return args;
    }
    std::map<std::string, std::string> before_;
};

struct Refusal {
    std::vector<std::string> args;
    std::vector<std::string> named; // what the message must name
};

} // namespace

// Each run is refused with exit status 2 and a message naming both sides, and leaves every file
// of the folder as it was, and makes none.
TEST_F(OutputSafety, OutputsThatWouldCostAFileAreRefused) {
    const std::vector<Refusal> cases = {
        // An item record, whether read or not, is no output.
        {{"--items", "quorvel_items.tsv", "--items-csv", "quorvel_items.tsv", "d.txt"},
         {"the item table", "the item record"}},
        {{"--html", "quorvel_items.tsv", "d.txt"}, {"the HTML report", "item record"}},
        {{"-o", "quorvel_items.tsv", "d.txt"}, {"the CSV table", "item record"}},
        {{"--long", "quorvel_items.tsv", "d.txt"}, {"the long table", "item record"}},
        {{"--xlsx", "quorvel_items.tsv", "d.txt"}, {"the workbook", "item record"}},
        // A data file is recognised whatever the length of its first line.
        {{"--html", "roomA/quorvel_dat.txt", "d.txt"}, {"the HTML report", "result lines"}},
        {{"--xlsx", "roomA/quorvel_dat.txt", "d.txt"}, {"the workbook", "result lines"}},
        // The pseudonym key is an input.
        {{"--pseudonymise", "class.key", "-o", "class.key", "d.txt"},
         {"the CSV table", "the pseudonym key"}},
        {{"--pseudonymise", "class.key", "--long", "class.key", "d.txt"},
         {"the long table", "the pseudonym key"}},
        // A key that holds result lines or item rows is a swapped argument.
        {{"--pseudonymise", "roomA/quorvel_dat.txt", "d.txt"}, {"pseudonym key", "result lines"}},
        {{"--pseudonymise", "d.txt", "roomA/quorvel_dat.txt"}, {"pseudonym key", "result lines"}},
        {{"--pseudonymise", "quorvel_items.tsv", "d.txt"}, {"pseudonym key", "item record"}},
        // Every pair of outputs is compared, also under two spellings of one path.
        {{"-o", "out.csv", "--html", "out.csv", "--items", "quorvel_items.tsv", "--items-csv",
          "x.csv", "d.txt"},
         {"the CSV table", "the HTML report"}},
        {{"-o", "out.csv", "--long", "out.csv", "d.txt"}, {"the CSV table", "the long table"}},
        {{"--xlsx", "out.x", "--html", "out.x", "d.txt"}, {"the HTML report", "the workbook"}},
        {{"--xlsx", "out.x", "--long", "./out.x", "d.txt"}, {"the workbook", "the long table"}},
        {{"-o", "out.csv", "--items", "quorvel_items.tsv", "--items-csv", "out.csv", "d.txt"},
         {"the CSV table", "the item table"}},
        {{"--csv", "--items", "quorvel_items.tsv", "--items-csv", "-", "d.txt"},
         {"the CSV table", "the item table"}},
        // An option's value that is another option is no file name.
        {{"--html", "--xlsx", "x.xlsx", "d.txt"}, {"--html", "--xlsx"}},
        {{"-o", "--long", "d.txt"}, {"-o", "--long"}},
        {{"--pseudonymise=--html", "d.txt"}, {"--pseudonymise", "--html"}},
    };
    for (const Refusal& c : cases) {
        const auto args = inDir(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(run(args), ExitCode::usage);
        for (const std::string& name : c.named) {
            EXPECT_NE(err_.str().find(name), std::string::npos) << err_.str();
        }
        EXPECT_TRUE(snapshot() == before_) << ::testing::PrintToString(names(snapshot()));
        EXPECT_EQ(out_.str(), "");
    }
}

// Item records that could not be read give no item table; an earlier one stays.
TEST_F(OutputSafety, NoItemTableWithoutItems) {
    write("x.csv", "earlier\n");
    EXPECT_EQ(run({"--items-csv", path("x.csv"), "--items", path("missing.tsv"), path("d.txt")}),
              ExitCode::inputProblem);
    EXPECT_EQ(read(path("x.csv")), "earlier\n");
    EXPECT_NE(err_.str().find("no item record could be read"), std::string::npos) << err_.str();
}

// A workbook that met a limit of the format is not put in place: the earlier one stays.
TEST_F(OutputSafety, WorkbookWithAnErrorIsNotPutInPlace) {
    write("book.xlsx", "earlier workbook");
    const std::string longName(40000, 'x'); // a cell holds at most 32,767 characters
    write("long.txt", longName + ": 0: 0: English 5K 0 0 0 0 0: 0 \r\n");
    EXPECT_EQ(run({"--xlsx", path("book.xlsx"), path("long.txt")}), ExitCode::inputProblem);
    EXPECT_NE(err_.str().find("the workbook is not written"), std::string::npos) << err_.str();
    EXPECT_EQ(read(path("book.xlsx")), "earlier workbook");
    EXPECT_EQ(snapshot().size(), before_.size() + 2); // nothing left behind
}

#ifndef _WIN32 // a child with a file-size limit, devices and named pipes: POSIX only
// A long table and a workbook written to a disk that fills up keep the earlier files whole
// and leave no temporary file. The child's file size limit stands for the full disk.
TEST_F(OutputSafety, FullDiskKeepsTheEarlierFiles) {
    std::string lines;
    for (int i = 0; i < 5000; ++i) {
        lines += "Candidate " + std::to_string(i) + ": 500: 300: English 5K 4 3 2 1 0: 1 \r\n";
    }
    write("big.txt", lines);
    write("long.csv", "earlier long table\n");
    write("book.xlsx", "earlier workbook");
    write("t.csv", "earlier table\n");
    const auto files = snapshot();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
        ::execl(QUORVEL_REPORT_BINARY, QUORVEL_REPORT_BINARY, "--long", path("long.csv").c_str(),
                "--xlsx", path("book.xlsx").c_str(), "-o", path("t.csv").c_str(),
                path("big.txt").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const auto after = snapshot();
    EXPECT_EQ(names(after), names(files)); // no temporary file left
    EXPECT_EQ(after.at("long.csv"), "earlier long table\n");
    EXPECT_EQ(after.at("t.csv"), "earlier table\n");
    // The workbook is small enough to fit: it is whole.
    EXPECT_TRUE(after.at("book.xlsx").starts_with("PK")) << after.at("book.xlsx").substr(0, 20);
}

// Standard input and a pipe with a writer are read; a device and a pipe that nobody writes to
// are reported at once, for data files and item records alike.
TEST_F(OutputSafety, InputsThatNeverEndAreRefused) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/dev/zero"},
                                                 {"--items", "/dev/zero"},
                                                 {"-o", path("t.csv"), "/dev/urandom"}}) {
        SCOPED_TRACE(args.back());
        EXPECT_EQ(run(args), ExitCode::inputProblem);
        EXPECT_NE(err_.str().find("is a device"), std::string::npos) << err_.str();
        EXPECT_FALSE(fs::exists(path("t.csv")));
    }
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{path("pipe")}, {"--items", path("pipe")}}) {
        EXPECT_EQ(run(args), ExitCode::inputProblem);
        EXPECT_NE(err_.str().find("no program writes to this named pipe"), std::string::npos)
            << err_.str();
    }
    // A program that opens the pipe late and writes is waited for.
    std::thread writer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::ofstream(path("pipe"), std::ios::binary) << good;
    });
    EXPECT_EQ(run({path("pipe")}), ExitCode::ok) << err_.str();
    writer.join();
    EXPECT_NE(out_.str().find(",Tester,"), std::string::npos);
}
#endif

namespace {

// A stream whose reading runs out of memory.
class NoMemory : public std::streambuf {
protected:
    int_type underflow() override { throw std::bad_alloc(); }
};

} // namespace

// Running out of memory ends the run with a message and exit status 1, and leaves no file.
TEST_F(OutputSafety, OutOfMemoryIsAMessage) {
    NoMemory buffer;
    std::istream in(&buffer);
    in.exceptions(std::ios::badbit);
    const auto status =
        quorvel::report::run({"-o", path("t.csv"), "--long", path("l.csv"), "-"}, in, out_, err_);
    EXPECT_EQ(status, ExitCode::inputProblem);
    EXPECT_NE(err_.str().find("out of memory"), std::string::npos) << err_.str();
    EXPECT_TRUE(snapshot() == before_) << ::testing::PrintToString(names(snapshot()));
}

// An item record read in pieces of any size reads as the whole.
TEST(ItemRecordStream, PiecesReadAsTheWhole) {
    std::string bytes = "\xEF\xBB\xBF" + std::string(itemHeader);
    for (int p = 1; p <= 120; ++p) {
        bytes += "0001\t2026\tAnn\tEnglish 5K\t0\t" + std::to_string(p) + "\t1\t1\t1\tw" +
                 std::to_string(p) + "\tyes\t800\r\n";
    }
    bytes += "bad row\n";
    const ItemsFile whole = readItemsFile(bytes, "i.tsv");
    ASSERT_EQ(whole.tests.size(), 1u);
    ASSERT_EQ(whole.diagnostics.size(), 1u);
    for (const std::size_t piece : {1u, 2u, 7u, 4096u}) {
        ItemsFile pieces;
        ItemRecordReader reader(
            "i.tsv", [&](ItemTest&& t) { pieces.tests.push_back(std::move(t)); },
            [&](Diagnostic&& d) { pieces.diagnostics.push_back(std::move(d)); });
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            reader.feed(std::string_view(bytes).substr(at, piece));
        }
        reader.finish();
        ASSERT_EQ(pieces.tests.size(), 1u) << piece;
        EXPECT_EQ(pieces.tests[0].answers, whole.tests[0].answers) << piece;
        EXPECT_EQ(pieces.diagnostics, whole.diagnostics) << piece;
    }
}
