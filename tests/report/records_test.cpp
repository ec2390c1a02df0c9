// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/data_file.h"
#include "quorvel/testing/cases.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

using namespace quorvel::report;

namespace {

std::vector<int> lineNumbers(const DataFile& data) {
    std::vector<int> lines;
    for (const Record& r : data.records) {
        lines.push_back(r.line);
    }
    return lines;
}

std::vector<std::string> names(const DataFile& data) {
    std::vector<std::string> result;
    for (const Record& r : data.records) {
        result.push_back(r.result.name);
    }
    return result;
}

// A sink that keeps what a streaming reader hands out, as readDataFile does.
struct Collect : RecordSink {
    DataFile& data;
    explicit Collect(DataFile& d) : data(d) {}
    void record(const Record& r) override { data.records.push_back(r); }
    void diagnostic(const Diagnostic& d) override { data.diagnostics.push_back(d); }
};

} // namespace

TEST(ReadDataFile, CountsLinesOverCrLfLfAndEmptyLines) {
    const DataFile data = readDataFile("A: 0: 0: L 0 0 0 0 0: 0 \r\n"
                                       "\r\n"
                                       "B: 0: 0: L 0 0 0 0 0: 0 \n"
                                       "   \n"
                                       "C: 0: 0: L 0 0 0 0 0: 0 ",
                                       "dat.txt");
    EXPECT_EQ(names(data), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(lineNumbers(data), (std::vector<int>{1, 3, 5}));
    EXPECT_TRUE(data.diagnostics.empty());
    EXPECT_EQ(data.records[0].file, "dat.txt");
}

TEST(ReadDataFile, TakesALoneCrAsALineEnd) {
    const DataFile data = readDataFile(
        "A: 0: 0: L 0 0 0 0 0: 0 \rB: 0: 0: L 0 0 0 0 0: 0 \r\r\nC: 0: 0: L 0 0 0 0 0: 0 \r",
        "dat.txt");
    EXPECT_EQ(names(data), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(lineNumbers(data), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(data.diagnostics.empty());
}

TEST(ReadDataFile, SkipsWhatIsNotAResultAndSaysWhere) {
    const DataFile data = readDataFile("A: 0: 0: L 0 0 0 0 0: 0 \r\n"
                                       "Caf\xE9 notes\r\n"
                                       "B: 0: 0: L 0 0 0 0 0: 0 \r\n",
                                       "class.txt");
    EXPECT_EQ(names(data), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(data.diagnostics.size(), 1u);
    const Diagnostic& d = data.diagnostics[0];
    EXPECT_EQ(d.kind, Diagnostic::Kind::Skipped);
    EXPECT_EQ(d.line, 2);
    EXPECT_EQ(describe(d).rfind("class.txt:2: skipped", 0), 0u) << describe(d);
    // the quoted line is in UTF-8
    EXPECT_NE(d.message.find("\"Caf\u00E9 notes\""), std::string::npos) << d.message;
}

TEST(ReadDataFile, ReadsBothResultsOfAJoinedLineAndWarns) {
    const DataFile data =
        readDataFile("A: 50: 50: English 5K 1 0 0 0 0: 0 \r\n"
                     "B: 0: 0: English 5K 0 0 0 0 0: 0 C: 100: 100: Svensk 5k 1 1 "
                     "0 0 0: 0 \r\n"
                     "D: 0: 0: English 5K 0 0 0 0 0: 0 \r\n",
                     "dat.txt");
    EXPECT_EQ(names(data), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(lineNumbers(data), (std::vector<int>{1, 2, 2, 3}));
    EXPECT_FALSE(data.records[0].flags.joined);
    EXPECT_TRUE(data.records[1].flags.joined);
    EXPECT_TRUE(data.records[2].flags.joined);
    EXPECT_FALSE(data.records[3].flags.joined);
    ASSERT_EQ(data.diagnostics.size(), 1u);
    EXPECT_EQ(data.diagnostics[0].kind, Diagnostic::Kind::Joined);
    EXPECT_EQ(data.diagnostics[0].line, 2);
    EXPECT_NE(data.diagnostics[0].message.find("\"B\""), std::string::npos);
    EXPECT_EQ(data.diagnostics[0].excerpt.rfind("B: 0: 0: English 5K", 0), 0u);
}

// Pieces of any size read as the whole: a CR LF or a UTF-8 character cut in two, a stream
// whose encoding shows only at its first accent.
TEST(DataFileReader, PiecesOfAnySize) {
    const std::string bytes = "A: 0: 0: English 5K 0 0 0 0 0: 0 \r\n"
                              "Ren\u00E9e: 0: 0: Fran\u00E7ais 5K 0 0 0 0 0: 0 \r\n"
                              "junk\r\n";
    const DataFile whole = readDataFile(bytes, "dat.txt");
    ASSERT_EQ(whole.records.size(), 2u);
    EXPECT_EQ(whole.records[1].result.name, "Ren\u00E9e");
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        DataFile data;
        Collect collect(data);
        DataFileReader reader("dat.txt", collect);
        reader.feed(std::string_view(bytes).substr(0, cut));
        reader.feed(std::string_view(bytes).substr(cut));
        reader.finish();
        EXPECT_EQ(names(data), names(whole)) << "cut at " << cut;
        EXPECT_EQ(lineNumbers(data), lineNumbers(whole)) << "cut at " << cut;
        EXPECT_EQ(data.diagnostics, whole.diagnostics) << "cut at " << cut;
    }
}

// --- Names and list names as the table shows them ---

struct NameCase {
    const char* label;
    std::string_view bytes;
    std::vector<std::string> names;
    std::vector<std::string> lists;
};

class NamesRead : public ::testing::TestWithParam<NameCase> {};

TEST_P(NamesRead, InUtf8) {
    const NameCase& c = GetParam();
    const DataFile data = readDataFile(c.bytes, "dat.txt");
    EXPECT_TRUE(data.diagnostics.empty());
    EXPECT_EQ(names(data), c.names);
    std::vector<std::string> lists;
    for (const Record& r : data.records) {
        lists.push_back(r.result.listName);
    }
    EXPECT_EQ(lists, c.lists);
    ASSERT_FALSE(data.records.empty());
    EXPECT_EQ(data.records[0].line, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, NamesRead,
    ::testing::Values(NameCase{"windows_1252",
                               "Ren\xE9"
                               "e \x93"
                               "Bibi\x94: 0: 0: Fran\xE7"
                               "ais 5K 0 0 0 0 0: 0 ",
                               {"Ren\u00E9e \u201CBibi\u201D"},
                               {"Fran\u00E7ais 5K"}},
                      NameCase{"utf8_with_a_byte_order_mark",
                               "\xEF\xBB\xBFRen\u00E9e: 0: 0: Fran\u00E7ais 5K 0 0 0 0 0: 0 \r\n",
                               {"Ren\u00E9e"},
                               {"Fran\u00E7ais 5K"}},
                      // An editor's UTF-8, saved without a byte order mark, is read as UTF-8.
                      NameCase{"utf8_without_a_mark",
                               "Jos\u00E9 Mu\u00F1oz: 0: 0: Fran\u00E7ais 5K 0 0 0 0 0: 0 \r\n"
                               "Ren\u00E9e: 0: 0: English 5K 0 0 0 0 0: 0 \r\n",
                               {"Jos\u00E9 Mu\u00F1oz", "Ren\u00E9e"},
                               {"Fran\u00E7ais 5K", "English 5K"}},
                      // A file of Windows-1252 that holds a byte sequence valid in UTF-8 is still
                      // Windows-1252 when the rest of it is not UTF-8.
                      NameCase{"encoding_is_the_whole_files",
                               "\xC3\xA9: 0: 0: English 5K 0 0 0 0 0: 0 \r\n"
                               "Ren\xE9: 0: 0: English 5K 0 0 0 0 0: 0 \r\n",
                               {"\u00C3\u00A9", "Ren\u00E9"},
                               {"English 5K", "English 5K"}},
                      // Names lose the blanks around them, as a class roster has them.
                      NameCase{"names_trimmed",
                               "\xC9lodie Martin : 0: 0: English 5K 0 0 0 0 0: 0 \r\n"
                               "  Ann: 0: 0: English 5K 0 0 0 0 0: 0 \r\n",
                               {"\u00C9lodie Martin", "Ann"},
                               {"English 5K", "English 5K"}}),
    quorvel::testing::caseLabel);

// The reader keeps the list names it has shown; the same bytes read in another encoding, and
// more lists than it keeps, are each shown as their own line has them.
TEST(DataFileReader, ListNamesByTheirLinesEncoding) {
    std::string bytes = "A: 0: 0: Fran\xC3\xA7"
                        "ais 5K 0 0 0 0 0: 0 \r\n"
                        "R\xE9: 0: 0: Fran\xC3\xA7"
                        "ais 5K 0 0 0 0 0: 0 \r\n";
    for (const int round : {0, 1}) {
        for (int k = 1; k <= 20; ++k) {
            const int list = round == 0 ? k : 21 - k;
            bytes += "B: 0: 0: L" + std::to_string(list) + " 5Kv 0 0 0 0 0: 0 \r\n";
        }
    }
    DataFile data;
    Collect collect(data);
    DataFileReader reader("dat.txt", collect);
    reader.feed(bytes);
    reader.finish();
    ASSERT_EQ(data.records.size(), 42U);
    EXPECT_EQ(data.records[0].result.listName, "Fran\u00E7ais 5K");
    EXPECT_EQ(data.records[0].language, "Fran\u00E7ais");
    EXPECT_EQ(data.records[1].result.listName, "Fran\u00C3\u00A7ais 5K");
    EXPECT_EQ(data.records[1].language, "Fran\u00C3\u00A7ais");
    for (std::size_t i = 2; i < data.records.size(); ++i) {
        const Record& r = data.records[i];
        const std::size_t k = i - 2;
        const int list = k < 20 ? int(k) + 1 : 40 - int(k);
        EXPECT_EQ(r.result.listName, "L" + std::to_string(list) + " 5Kv") << "line " << r.line;
        EXPECT_EQ(r.language, "L" + std::to_string(list)) << "line " << r.line;
    }
}

TEST(ReadDataFile, RecomputesAndFlags) {
    const DataFile data = readDataFile("A: 999: 300: L 4 3 2 1 0: 1 \r\n"
                                       "B: 1000: 1250: L 25 0 0 0 0: 0 \r\n"
                                       "C: 2250: 1000: L 9 9 9 9 9: 5 \r\n",
                                       "dat.txt", 6);
    ASSERT_EQ(data.records.size(), 3u);
    EXPECT_EQ(data.records[0].recomputed, (Scores{500, 300}));
    EXPECT_TRUE(data.records[0].flags.scoresDiffer);
    ASSERT_TRUE(data.records[0].indices);
    EXPECT_EQ(data.records[0].indices->vocabulary, 300);
    EXPECT_TRUE(data.records[1].flags.countOutOfRange);
    EXPECT_FALSE(data.records[1].indices);
    // 5 false alarms stay below a threshold of 6
    EXPECT_FALSE(data.records[2].flags.any());
}

TEST(ReadDataFile, EmptyFile) {
    EXPECT_TRUE(readDataFile("", "dat.txt").records.empty());
    EXPECT_TRUE(readDataFile("\r\n\r\n", "dat.txt").diagnostics.empty());
}
