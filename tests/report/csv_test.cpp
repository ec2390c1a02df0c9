// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/data_file.h"
#include "output/csv/csv.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

using namespace quorvel::report;

namespace {

std::string readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const std::string dataDir = QUORVEL_REPORT_TEST_DATA;

} // namespace

struct FieldCase {
    const char* text;
    char delimiter;
    const char* expected;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.text;
}

class CsvField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvField, QuotesOnlyWhenNeeded) {
    EXPECT_EQ(csvField(GetParam().text, GetParam().delimiter), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rfc4180, CsvField,
                         ::testing::Values(FieldCase{"plain", ',', "plain"}, FieldCase{"", ',', ""},
                                           FieldCase{"Dr: Who", ',', "Dr: Who"},
                                           FieldCase{"Smith, Ann", ',', "\"Smith, Ann\""},
                                           FieldCase{"Smith, Ann", ';', "Smith, Ann"},
                                           FieldCase{"a;b", ';', "\"a;b\""},
                                           FieldCase{"a\tb", '\t', "\"a\tb\""},
                                           FieldCase{"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
                                           FieldCase{"two\r\nlines", ',', "\"two\r\nlines\""},
                                           FieldCase{"Ren\u00E9e", ',', "Ren\u00E9e"}));

// The whole table for a small data file, byte for byte: BOM, header, CR LF rows, quoting,
// UTF-8 names, a joined line read as two rows, the garbage line left out, empty indices for a
// count above 20 and an empty cfg when f = 1.
TEST(CsvTable, SmallDataFileByteForByte) {
    const DataFile data = readDataFile(readBytes(dataDir + "/small_dat.txt"), "small_dat.txt");
    EXPECT_EQ(toCsv(data.records), readBytes(dataDir + "/small_expected.csv"));
}

// Also after a table of the same result with the usual marks: what is remembered of one table's
// decimals never reaches a table written with other marks.
TEST(CsvTable, DecimalCommaWithSemicolonsAndNoBom) {
    const DataFile data = readDataFile("Smith, Ann: 500: 300: English 5K 4 3 2 1 0: 1 ", "d.txt");
    EXPECT_NE(toCsv(data.records)
                  .find(",10,1,0.10,0.05,0.05,0.0526,0.6382,0.2059,300,0,814,"
                        "0.1603,-0.4474,0.5250,"),
              std::string::npos);
    const std::string csv =
        toCsv(data.records, {.delimiter = ';', .decimalMark = ',', .byteOrderMark = false});
    EXPECT_EQ(csv.rfind("file;line;name;list;language;t1;", 0), 0u);
    const std::string row = csv.substr(csv.find("\r\n") + 2);
    EXPECT_EQ(row, "d.txt;1;Smith, Ann;English 5K;English;4;3;2;1;0;1;500;500;300;300;10;1;0,10;"
                   "0,05;0,05;0,0526;0,6382;0,2059;300;0;814;0,1603;-0,4474;0,5250;0;0;0;0;0;0;"
                   "0\r\n");
}

// A name typed as a formula must reach the spreadsheet as text, never run there.
TEST(CsvTable, TypedTextNeverBecomesAFormula) {
    EXPECT_EQ(spreadsheetText("=HYPERLINK(\"x\")"), "'=HYPERLINK(\"x\")");
    EXPECT_EQ(spreadsheetText("+1"), "'+1");
    EXPECT_EQ(spreadsheetText("-Ann"), "'-Ann");
    EXPECT_EQ(spreadsheetText("@SUM(A1)"), "'@SUM(A1)");
    EXPECT_EQ(spreadsheetText("Ann = Bo"), "Ann = Bo");
    EXPECT_EQ(spreadsheetText(""), "");
    const DataFile data = readDataFile("=1+1: 0: 0: English 5K 0 0 0 0 0: 0 ", "d.txt");
    const std::string csv = toCsv(data.records, {.byteOrderMark = false});
    EXPECT_NE(csv.find("\r\nd.txt,1,'=1+1,English 5K,"), std::string::npos) << csv;
    // Numbers keep their sign.
    EXPECT_EQ(csv.find(",'-"), std::string::npos);
}

// Texts are tested for quoting several bytes at a time: a delimiter, a quote or a line end at any
// place of a text of any length, in the file, the name or the list column, makes it quoted.
TEST(CsvTable, QuotesASpecialByteAtAnyPlaceOfAnyLength) {
    for (const char delimiter : {',', ';'}) {
        for (const char special : {delimiter, '"', '\r', '\n'}) {
            for (std::size_t length = 1; length <= 40; ++length) {
                for (std::size_t at = 0; at <= length; ++at) {
                    std::string text(length, 'a');
                    if (at < length) {
                        text[at] = special; // at == length: none, never quoted
                    }
                    const std::string field = csvField(spreadsheetText(text), delimiter);
                    const std::string d(1, delimiter);
                    ResultLine result{text, 0, 0, text, {}};
                    const std::string row = toCsv(std::vector{recordOf(text, 1, result)},
                                                  {.delimiter = delimiter, .byteOrderMark = false})
                                                .substr(toCsv({}, {.byteOrderMark = false}).size());
                    ASSERT_EQ(row.rfind(field + d + "1" + d + field + d + field + d, 0), 0u)
                        << "length " << length << " at " << at << " byte " << int(special);
                }
            }
        }
    }
}

TEST(CsvTable, HeaderOnlyWithoutResults) {
    const std::string csv = toCsv({});
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF"
                        "file,line,name,list,language,t1,t2,t3,t4,t5,t0,",
                        0),
              0u);
    EXPECT_EQ(csv.find("\r\n"), csv.size() - 2);
}
