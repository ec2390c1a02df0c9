// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"
#include "cli/option_table.h"
#include "privacy/pseudonym.h"
#include "program_fixture.h"
#include "quorvel/testing/cases.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

using namespace quorvel::report;
namespace fs = std::filesystem;

// --- Options ---

struct ArgsCase {
    const char* label;
    std::vector<std::string> args;
    bool usageError;
    // Does nothing by default, so the cases that expect a usage error can leave it out; it is run
    // only when the arguments parse.
    std::function<void(const Options&)> check = [](const Options&) {};
};

class ParseArguments : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(ParseArguments, Options) {
    const auto parsed = parseArguments(GetParam().args);
    // Checks first which of the two outcomes came back. For an expected usage error get_if then
    // gives null, and the option checks are passed over.
    ASSERT_EQ(std::holds_alternative<UsageError>(parsed), GetParam().usageError);
    if (const auto* options = std::get_if<Options>(&parsed)) {
        GetParam().check(*options);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseArguments,
    ::testing::Values(
        ArgsCase{"csv_by_default",
                 {"a.txt", "b.txt"},
                 false,
                 [](const Options& o) {
                     // With no output option the CSV table is the default, and an empty csvPath
                     // sends it to standard output.
                     EXPECT_TRUE(o.csv);
                     EXPECT_FALSE(o.csvPath);
                     EXPECT_FALSE(o.htmlPath);
                     EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.txt", "b.txt"}));
                     EXPECT_EQ(o.maxFalseAlarms, 5);
                     EXPECT_EQ(o.csvOptions.delimiter, ',');
                     EXPECT_TRUE(o.csvOptions.byteOrderMark);
                 }},
        ArgsCase{"html_only",
                 {"--html", "r.html", "a.txt"},
                 false,
                 [](const Options& o) {
                     // Asking for a page switches the default table off; the next two cases bring
                     // it back with --csv or with an output path.
                     EXPECT_FALSE(o.csv);
                     EXPECT_EQ(o.htmlPath, "r.html");
                 }},
        ArgsCase{"html_and_csv",
                 {"--csv", "--html=r.html", "a.txt"},
                 false,
                 [](const Options& o) {
                     // Also covers the second way of giving a value, joined to the option with
                     // "=".
                     EXPECT_TRUE(o.csv);
                     EXPECT_EQ(o.htmlPath, "r.html");
                 }},
        ArgsCase{"output_implies_csv",
                 {"--html", "r.html", "-o", "t.csv", "a.txt"},
                 false,
                 [](const Options& o) {
                     EXPECT_TRUE(o.csv);
                     EXPECT_EQ(o.csvPath, "t.csv");
                 }},
        ArgsCase{"threshold",
                 {"--max-false-alarms", "3", "a.txt"},
                 false,
                 [](const Options& o) { EXPECT_EQ(o.maxFalseAlarms, 3); }},
        ArgsCase{"decimal_comma_takes_semicolons",
                 {"--decimal-comma", "a.txt"},
                 false,
                 [](const Options& o) {
                     // The comma is now the decimal mark, so the delimiter moves to a semicolon
                     // unless another is given. Asking for commas as well is refused in a later
                     // case.
                     EXPECT_EQ(o.csvOptions.delimiter, ';');
                     EXPECT_EQ(o.csvOptions.decimalMark, ',');
                 }},
        ArgsCase{"decimal_comma_with_tabs",
                 {"--decimal-comma", "--delimiter", "tab", "a.txt"},
                 false,
                 [](const Options& o) { EXPECT_EQ(o.csvOptions.delimiter, '\t'); }},
        ArgsCase{"no_bom_and_title",
                 {"--no-bom", "--title", "Class 4B", "a.txt"},
                 false,
                 [](const Options& o) {
                     EXPECT_FALSE(o.csvOptions.byteOrderMark);
                     EXPECT_EQ(o.title, "Class 4B");
                 }},
        ArgsCase{"stdin_and_dash_files",
                 {"-", "--", "--odd-name.txt"},
                 false,
                 [](const Options& o) {
                     // A lone "-" is kept as an input, while "--" is dropped and ends the options,
                     // so a file name may begin with dashes.
                     EXPECT_EQ(o.inputs, (std::vector<std::string>{"-", "--odd-name.txt"}));
                 }},
        ArgsCase{
            "help_needs_no_file", {"--help"}, false, [](const Options& o) { EXPECT_TRUE(o.help); }},
        ArgsCase{"no_file", {}, true}, ArgsCase{"only_options", {"--csv"}, true},
        ArgsCase{"unknown_option", {"--pdf", "a.txt"}, true},
        ArgsCase{"missing_value", {"a.txt", "--html"}, true},
        ArgsCase{"threshold_not_a_number", {"--max-false-alarms", "five", "a.txt"}, true},
        ArgsCase{"threshold_too_large", {"--max-false-alarms", "21", "a.txt"}, true},
        ArgsCase{"bad_delimiter", {"--delimiter", "|", "a.txt"}, true},
        ArgsCase{
            "decimal_comma_with_commas", {"--decimal-comma", "--delimiter", ",", "a.txt"}, true},
        ArgsCase{"value_on_a_flag", {"--csv=yes", "a.txt"}, true},
        ArgsCase{"exports_alone_write_no_table",
                 {"--xlsx", "w.xlsx", "--long=l.csv", "--pseudonymise", "k", "a.txt"},
                 false,
                 [](const Options& o) {
                     // The workbook and the long table count as outputs, just as the page does, so
                     // the default table is not written. Both spellings of the pseudonym option
                     // fill keyPath.
                     EXPECT_FALSE(o.csv);
                     EXPECT_EQ(o.xlsxPath, "w.xlsx");
                     EXPECT_EQ(o.longPath, "l.csv");
                     EXPECT_EQ(o.keyPath, "k");
                     EXPECT_FALSE(o.includeInvalid);
                 }},
        ArgsCase{"include_invalid",
                 {"--include-invalid", "--pseudonymize=k", "a.txt"},
                 false,
                 [](const Options& o) {
                     // Neither of these two options is an output, so the default table stays on.
                     EXPECT_TRUE(o.includeInvalid);
                     EXPECT_TRUE(o.csv);
                     EXPECT_EQ(o.keyPath, "k");
                 }},
        ArgsCase{"empty_workbook_name", {"--xlsx=", "a.txt"}, true}),
    quorvel::testing::caseLabel);

// --- The program: outputs and exit codes ---

class Program : public quorvel::report::test_support::ProgramFixture {};

// A name, two scores, the list, then five band counts and the false alarms. The 4+3+2+1+0 = 10
// hits at 50 points each make the first score, 500.
constexpr std::string_view good = "Tester: 500: 300: English 5K 4 3 2 1 0: 1 \r\n";

TEST_F(Program, WritesTheTableToStandardOutput) {
    EXPECT_EQ(run({write("dat.txt", good)}), ExitCode::ok);
    // rfind with position 0 can match only at the start, so the byte order mark must come first
    // and the header straight after it. The literal is broken because the "f" of "file" would be
    // read as part of the hex escape.
    EXPECT_EQ(out_.str().rfind("\xEF\xBB\xBF"
                               "file,line,name",
                               0),
              0u);
    EXPECT_NE(out_.str().find(",Tester,English 5K,English,4,3,2,1,0,1,500,500,300,300,"),
              std::string::npos);
    EXPECT_EQ(err_.str(), "");
}

TEST_F(Program, WritesBothFiles) {
    const std::string data = write("dat.txt", good);
    EXPECT_EQ(
        run({"--html", (dir_ / "r.html").string(), "--output", (dir_ / "t.csv").string(), data}),
        ExitCode::ok);
    // With --output the table goes to the file, so nothing may be left on standard output.
    EXPECT_EQ(out_.str(), "");
    EXPECT_NE(read(dir_ / "t.csv").find(",Tester,"), std::string::npos);
    EXPECT_NE(read(dir_ / "r.html").find("<td class=\"text name\">Tester</td>"), std::string::npos);
}

TEST_F(Program, ReadsStandardInput) {
    EXPECT_EQ(run({"-"}, good), ExitCode::ok);
    // Standard input has no path, so a fixed label takes its place in the file column; line
    // numbers start at 1.
    EXPECT_NE(out_.str().find("(standard input),1,Tester,"), std::string::npos);
}

TEST_F(Program, SkippedLineIsReportedAndTheRestWritten) {
    const std::string data = write("dat.txt", std::string("junk\r\n") + std::string(good));
    // A skipped line changes the exit code even though the good line after it is still written, so
    // a script can tell that the table is incomplete.
    EXPECT_EQ(run({data}), ExitCode::inputProblem);
    EXPECT_NE(out_.str().find(",Tester,"), std::string::npos);
    EXPECT_NE(err_.str().find(data + ":1: skipped"), std::string::npos) << err_.str();
}

TEST_F(Program, JoinedLineIsAWarningOnly) {
    const std::string data =
        write("dat.txt", "A: 0: 0: English 5K 0 0 0 0 0: 0 B: 0: 0: English 5K 0 0 0 0 0: 0 ");
    // Unlike a skipped line, a joined one was read in full as two results, so the exit code stays
    // ok.
    EXPECT_EQ(run({data}), ExitCode::ok);
    EXPECT_NE(err_.str().find(data + ":1: warning: 2 results joined"), std::string::npos);
}

TEST_F(Program, UnreadableFileGoesOnWithTheOthers) {
    const std::string data = write("dat.txt", good);
    // The two bad inputs come before the good one, so the good row appears only if the program
    // carries on after each failure.
    EXPECT_EQ(run({path("missing.txt"), dir_.generic_string(), data}), ExitCode::inputProblem);
    EXPECT_NE(err_.str().find("cannot read " + path("missing.txt")), std::string::npos);
    EXPECT_NE(err_.str().find("cannot read " + dir_.generic_string() + ": is a directory"),
              std::string::npos);
    EXPECT_NE(out_.str().find(",Tester,"), std::string::npos);
}

TEST_F(Program, UnwritableOutput) {
    // The folders do not exist, so the page cannot be created. The arguments themselves are valid,
    // which makes this an input problem and not a usage error.
    EXPECT_EQ(run({"--html", (dir_ / "no" / "such" / "r.html").string(), write("d.txt", good)}),
              ExitCode::inputProblem);
    EXPECT_NE(err_.str().find("cannot write"), std::string::npos);
}

TEST_F(Program, UsageErrors) {
    EXPECT_EQ(run({}), ExitCode::usage);
    // The message must point to the help, as the user has given nothing to work on.
    EXPECT_NE(err_.str().find("--help"), std::string::npos);
    EXPECT_EQ(run({"--bogus", "x"}), ExitCode::usage);
    EXPECT_EQ(out_.str(), "");
}

// The README's table of options is the one the program is built with: every option, as the
// help gives it. On a change, paste the table printed below into report/README.md.
TEST(OptionTable, ReadmeHoldsTheTableOfOptions) {
    // Binary mode keeps line ends as they are in the README, and the whole table is searched for
    // as one string, so a single changed character fails the test.
    std::ifstream file(QUORVEL_REPORT_README, std::ios::binary);
    const std::string readme{std::istreambuf_iterator<char>(file), {}};
    ASSERT_FALSE(readme.empty());
    const std::string table = optionTableMarkdown();
    EXPECT_NE(readme.find(table), std::string::npos) << table;
    // Each option once, and the help names each in its group.
    const std::string help = helpText();
    for (const OptionSpec& option : optionTable()) {
        EXPECT_NE(help.find(optionSynopsis(option)), std::string::npos) << option.longName;
        // A flag given a value must be a usage error, as with --csv=yes above. Options that take a
        // value pass through the second half of the condition.
        EXPECT_TRUE(parseArguments({std::string(option.longName) + "=x"}).index() == 1 ||
                    !option.value.empty())
            << option.longName;
    }
}

TEST_F(Program, HelpStatesTheFormulas) {
    EXPECT_EQ(run({"--help"}), ExitCode::ok);
    // These are fragments of the help, so its layout may change but its option names and formulas
    // may not.
    for (const char* text : {"--csv", "--html FILE", "--output FILE", "--max-false-alarms N",
                             "cfg        = (h - f) / (1 - f)", "A'", "d'", "(hits + 0.5)/101",
                             "vocabulary", "Exit status", "I_SDT      = 1 - (4h(1-f)",
                             "allowing for how readily a candidate says yes"}) {
        EXPECT_NE(out_.str().find(text), std::string::npos) << text;
    }
    // I_SDT and delta-m are given by their formulas and in words, with no authors named, on
    // the page as in the help.
    const std::string help = out_.str();
    write("d.txt", "Ann: 500: 300: English 5K 4 3 2 1 0: 1 \r\n");
    EXPECT_EQ(run({"--html", path("r.html"), path("d.txt")}), ExitCode::ok);
    for (const std::string& text : {help, read(path("r.html"))}) {
        EXPECT_EQ(text.find("Huibregtse"), std::string::npos);
        EXPECT_EQ(text.find("2002"), std::string::npos);
        EXPECT_EQ(text.find("recommended for yes/no"), std::string::npos);
    }
}

// --- Classes and research exports ---

constexpr std::string_view classFile = "Ana Lima: 1500: 1400: English 5K 20 10 0 0 0: 1 \r\n"
                                       "Bo: 5000: 0: English 5K 20 20 20 20 20: 20 \r\n";

TEST_F(Program, PseudonymsReplaceEveryNameInEveryOutput) {
    // The third line is not a result but holds a name, so it tests that skipped text does not leak
    // into the outputs.
    const std::string data = write("dat.txt", std::string(classFile) + "Cy Ng wrote this note\r\n");
    const std::string key = write("secret.key", "a key of at least sixteen bytes\n");
    // The note is skipped (exit status 1); its text must not reach the page either.
    ASSERT_EQ(run({"--pseudonymise", key, "--html", (dir_ / "r.html").string(), "--long",
                   (dir_ / "l.csv").string(), "--output", (dir_ / "t.csv").string(), data}),
              ExitCode::inputProblem);
    // A pseudonym is "P-" and the first 12 hex digits of the HMAC-SHA256 of the name under the
    // key. The key file ends in a line end but the key here does not, so the program must drop it;
    // otherwise the digests would differ.
    const std::string pseudonym =
        "P-" + hmacSha256Hex("a key of at least sixteen bytes", "Ana Lima").substr(0, 12);
    for (const char* output : {"r.html", "l.csv", "t.csv"}) {
        const std::string text = read(dir_ / output);
        EXPECT_EQ(text.find("Ana"), std::string::npos) << output;
        EXPECT_EQ(text.find("Bo,"), std::string::npos) << output;
        EXPECT_EQ(text.find("Cy Ng"), std::string::npos) << output;
        // The names being absent is not enough: an output that lost its rows would pass those
        // checks, so the pseudonym must be there too.
        EXPECT_NE(text.find(pseudonym), std::string::npos) << output;
    }
    // The same key gives the same pseudonyms in another run.
    ASSERT_EQ(run({"--pseudonymise", key, data}), ExitCode::inputProblem);
    EXPECT_NE(out_.str().find("," + pseudonym + ",English 5K,"), std::string::npos);
    // The word "sixteen" occurs in the key, so this shows that the key's text is not printed in
    // messages.
    EXPECT_EQ(err_.str().find("sixteen"), std::string::npos);
}

TEST_F(Program, AnUnusableKeyWritesNothing) {
    const std::string data = write("dat.txt", classFile);
    // These 11 bytes are too few for a key.
    const std::string key = write("short.key", "tiny-secret");
    EXPECT_EQ(run({"--pseudonymise", key, "--output", (dir_ / "t.csv").string(), data}),
              ExitCode::inputProblem);
    // The key has to be checked before the table is opened for writing, or an empty or unprotected
    // file would be left behind.
    EXPECT_FALSE(fs::exists(dir_ / "t.csv"));
    EXPECT_NE(err_.str().find("too short"), std::string::npos) << err_.str();
    // The message may say what is wrong with the key but must not quote it.
    EXPECT_EQ(err_.str().find("tiny-secret"), std::string::npos) << err_.str();
    // A missing key file must stop the run as well; going on without pseudonyms would print the
    // real names.
    EXPECT_EQ(run({"--pseudonymise", (dir_ / "none.key").string(), data}), ExitCode::inputProblem);
    EXPECT_EQ(out_.str(), "");
}

TEST_F(Program, LongTableAndWorkbook) {
    const std::string data = write("dat.txt", classFile);
    ASSERT_EQ(
        run({"--long", (dir_ / "l.csv").string(), "--xlsx", (dir_ / "w.xlsx").string(), data}),
        ExitCode::ok);
    EXPECT_EQ(out_.str(), ""); // no table asked for
    const std::string table = read(dir_ / "l.csv");
    // A header and six rows per result.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 1 + 2 * 6);
    // The first of Ana Lima's six rows: 20 hits out of 20 words in the first band, a rate of 1.00.
    EXPECT_NE(table.find(",Ana Lima,English 5K,English,1k,1,20,20,1.00,"), std::string::npos);
    // A workbook is a ZIP archive, and those begin with the letters "PK".
    EXPECT_EQ(read(dir_ / "w.xlsx").rfind("PK", 0), 0u);
    EXPECT_EQ(run({"--xlsx", (dir_ / "missing" / "w.xlsx").string(), data}),
              ExitCode::inputProblem);
    EXPECT_NE(err_.str().find("cannot write"), std::string::npos);
}

TEST_F(Program, InvalidResultsLeftOutUnlessIncluded) {
    const std::string data = write("dat.txt", classFile);
    ASSERT_EQ(run({"--html", (dir_ / "r.html").string(), data}), ExitCode::ok);
    // Bo said yes to every word and to all 20 controls, so that result is invalid. Only Ana Lima's
    // 1400 is left, with a count of 1.
    EXPECT_NE(read(dir_ / "r.html").find("<td>Adjusted score</td><td>1</td><td>1400</td>"),
              std::string::npos);
    // Bo's adjusted score of 0 now counts: (1400 + 0) / 2 = 700. The page is written to the same
    // path, so the second run must replace the first one.
    ASSERT_EQ(run({"--include-invalid", "--html", (dir_ / "r.html").string(), data}), ExitCode::ok);
    EXPECT_NE(read(dir_ / "r.html").find("<td>Adjusted score</td><td>2</td><td>700</td>"),
              std::string::npos);
}
