// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/csv/long_csv.h"
#include "output/xlsx/xlsx.h"
#include "privacy/pseudonym.h"
#include "quorvel/testing/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace quorvel::report;

namespace {

using quorvel::testing::TempDir;

// Covers three ways in which results leave the report: names replaced by keyed pseudonyms, an xlsx
// workbook, and a CSV table with one row per band. Tests that need files make their own TempDir,
// build paths in it with this helper and fill key files with writeFile. The sheet name and CSV
// tests compare returned strings only, while the workbook tests also look at what is on disk after
// close().
std::string inside(const TempDir& dir, const std::string& name) {
    return (dir.path() / name).string();
}

// Binary mode keeps line ends as given, which the key file tests depend on. The stream is a
// temporary, so the file is flushed and closed by the end of the statement and can be read by the
// next one.
void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace

// --- HMAC-SHA-256 and the pseudonyms ---

TEST(Pseudonym, HmacMatchesRfc4231) {
    // RFC 4231, test cases 1 and 2.
    EXPECT_EQ(hmacSha256Hex(std::string(20, '\x0b'), "Hi There"),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    // The 4-byte key shows that hmacSha256Hex itself has no minimum length; fromKeyFile is what
    // turns short keys down.
    EXPECT_EQ(hmacSha256Hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Pseudonym, StableForTheSameKeyAndDifferentForAnother) {
    TempDir dir;
    writeFile(inside(dir, "a.key"), "correct horse battery staple\n");
    writeFile(inside(dir, "b.key"), "correct horse battery staple");
    writeFile(inside(dir, "c.key"), "another key of enough length");
    auto a = Pseudonymiser::fromKeyFile(inside(dir, "a.key"));
    auto b = Pseudonymiser::fromKeyFile(inside(dir, "b.key"));
    auto c = Pseudonymiser::fromKeyFile(inside(dir, "c.key"));
    // fromKeyFile returns either a Pseudonymiser or an error message. These checks come first
    // because std::get throws when the variant holds the other alternative.
    ASSERT_TRUE(std::holds_alternative<Pseudonymiser>(a));
    ASSERT_TRUE(std::holds_alternative<Pseudonymiser>(b));
    ASSERT_TRUE(std::holds_alternative<Pseudonymiser>(c));
    const auto& pa = std::get<Pseudonymiser>(a);
    const auto& pb = std::get<Pseudonymiser>(b);
    const auto& pc = std::get<Pseudonymiser>(c);
    const std::string name = "Am\xC3\xA9lie Dubois";
    // The final line end of a typed key file is not part of the key.
    EXPECT_EQ(pa(name), pb(name));
    // A pseudonym is "P-" and the first 12 hex digits of the HMAC of the name, so 2 + 12 = 14
    // characters.
    EXPECT_EQ(pa(name), "P-" + hmacSha256Hex("correct horse battery staple", name).substr(0, 12));
    EXPECT_EQ(pa(name).size(), 14U);
    EXPECT_NE(pa(name), pc(name));
    // The name is hashed as bytes, so leaving out the accent gives another pseudonym.
    EXPECT_NE(pa(name), pa("Amelie Dubois"));
    EXPECT_EQ(pa(name), pa(std::string(name)));
}

// A refused key file gives a message that names the path but repeats nothing of the content. The
// files are empty, a bare line end, 15 bytes long, 5000 bytes long, and not there at all.
TEST(Pseudonym, RefusesUnusableKeysWithoutShowingThem) {
    TempDir dir;
    writeFile(inside(dir, "empty.key"), "");
    writeFile(inside(dir, "newline.key"), "\r\n");
    writeFile(inside(dir, "short.key"), "tiny-secret-15b");
    writeFile(inside(dir, "long.key"), std::string(5000, 'k'));
    for (const char* name : {"empty.key", "newline.key", "short.key", "long.key", "missing.key"}) {
        const auto made = Pseudonymiser::fromKeyFile(inside(dir, name));
        ASSERT_TRUE(std::holds_alternative<std::string>(made)) << name;
        const std::string& message = std::get<std::string>(made);
        EXPECT_NE(message.find(inside(dir, name)), std::string::npos) << message;
        // Only a fragment of the key is searched for, so a message that quotes a shortened key
        // fails too.
        EXPECT_EQ(message.find("tiny-secret"), std::string::npos) << message;
        EXPECT_EQ(message.find("kkkk"), std::string::npos) << message;
    }
    // Joining an empty name yields the path of the directory itself, which must be refused like an
    // unreadable file.
    EXPECT_TRUE(std::holds_alternative<std::string>(Pseudonymiser::fromKeyFile(inside(dir, ""))));
    // Exactly the minimum is enough.
    writeFile(inside(dir, "ok.key"), std::string(Pseudonymiser::minimumKeyBytes, 'x'));
    EXPECT_TRUE(
        std::holds_alternative<Pseudonymiser>(Pseudonymiser::fromKeyFile(inside(dir, "ok.key"))));
}

// --- Sheet names ---

TEST(Xlsx, SheetNamesAreValidAndUnique) {
    EXPECT_EQ(sheetName("room12/quorvel_dat.txt", {}), "room12-quorvel_dat.txt");
    // Forbidden characters are replaced one for one, so "]:" becomes two dashes.
    EXPECT_EQ(sheetName("a[b]:c*d?e\\f", {}), "a-b--c-d-e-f");
    // Excel does not accept an apostrophe at either end of a sheet name.
    EXPECT_EQ(sheetName("'quoted'", {}), "quoted");
    EXPECT_EQ(sheetName("", {}), "Sheet");
    // Excel reserves the name History, so it falls back to the same default as an empty name.
    EXPECT_EQ(sheetName("History", {}), "Sheet");
    // At most 31 characters, counted as characters; the end of a long path is kept.
    const std::string longPath = "school/term2/rooms/room12/quorvel_dat.txt";
    // The path has 41 characters, so the first 10, "school/ter", are cut.
    EXPECT_EQ(sheetName(longPath, {}), "m2-rooms-room12-quorvel_dat.txt");
    // This is 41 characters but 42 bytes. Counting bytes would keep one x fewer than the 30
    // expected below.
    const std::string accented = std::string(40, 'x') + "\xC3\xA9";
    const std::string kept = sheetName(accented, {});
    EXPECT_EQ(kept, std::string(30, 'x') + "\xC3\xA9");
    // Unique, letter case ignored.
    EXPECT_EQ(sheetName("Summary", {"summary"}), "Summary (2)");
    EXPECT_EQ(sheetName("Summary", {"Summary", "Summary (2)"}), "Summary (3)");
    const std::string full(31, 'y');
    // The suffix " (2)" takes 4 of the 31 characters, so the base is cut to 27.
    const std::string second = sheetName(full, {full});
    EXPECT_EQ(second, std::string(27, 'y') + " (2)");
}

// Adding a sheet and a number must work even though the folder does not exist; the failure is
// reported by close().
TEST(Xlsx, ReportsAFileThatCannotBeWritten) {
    TempDir dir;
    XlsxWriter book(inside(dir, "no-such-folder/book.xlsx"));
    const int sheet = book.addSheet("Summary");
    book.number(sheet, 0, 0, 1.5);
    const auto problem = book.close();
    EXPECT_TRUE(problem.has_value());
    EXPECT_FALSE(std::filesystem::exists(inside(dir, "no-such-folder/book.xlsx")));
}

TEST(Xlsx, WritesAZipFile) {
    TempDir dir;
    XlsxWriter book(inside(dir, "book.xlsx"));
    const int sheet = book.addSheet("Summary");
    book.heading(sheet, 0, 0, "n");
    book.number(sheet, 1, 0, 24);
    book.text(sheet, 2, 0, "=1+1");
    EXPECT_FALSE(book.close().has_value());
    // The file is read only after close() has reported no problem. An xlsx book is a zip archive,
    // which starts with the letters PK; the cells are not examined.
    std::ifstream in(inside(dir, "book.xlsx"), std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "PK");
}

// --- The long table ---

TEST(LongCsv, OneRowPerBandWithItsInterval) {
    CsvOptions options;
    options.byteOrderMark = false;
    const std::string header = longCsvHeader(options);
    EXPECT_EQ(header, "class,line,name,list,language,band,level,yes,items,share,share_low,"
                      "share_high,invalid\r\n");
    // The name needs both treatments: an apostrophe in front because it starts with "=", then
    // quotes because it holds the delimiter.
    Record r = recordOf("room12/quorvel_dat.txt", 3,
                        {.name = "=Dr, Who",
                         .listName = "Fran\xC3\xA7"
                                     "ais 5Kv",
                         .counts = {1, 4, 3, 2, 1, 0}});
    const std::string rows = longCsvRows(r, options);
    // The bounds are the 95% Wilson interval: 0 of 20 gives 0 to 3.8415 / 23.8415 = 0.1611. The
    // Err row comes last although its count is stored at index 0.
    EXPECT_EQ(rows, "room12/quorvel_dat.txt,3,\"'=Dr, Who\",Fran\xC3\xA7"
                    "ais 5Kv,Fran\xC3\xA7"
                    "ais,"
                    "1k,1,4,20,0.20,0.0807,0.4160,0\r\n"
                    "room12/quorvel_dat.txt,3,\"'=Dr, Who\",Fran\xC3\xA7"
                    "ais 5Kv,Fran\xC3\xA7"
                    "ais,"
                    "2k,2,3,20,0.15,0.0524,0.3604,0\r\n"
                    "room12/quorvel_dat.txt,3,\"'=Dr, Who\",Fran\xC3\xA7"
                    "ais 5Kv,Fran\xC3\xA7"
                    "ais,"
                    "3k,3,2,20,0.10,0.0279,0.3010,0\r\n"
                    "room12/quorvel_dat.txt,3,\"'=Dr, Who\",Fran\xC3\xA7"
                    "ais 5Kv,Fran\xC3\xA7"
                    "ais,"
                    "4k,4,1,20,0.05,0.0089,0.2361,0\r\n"
                    "room12/quorvel_dat.txt,3,\"'=Dr, Who\",Fran\xC3\xA7"
                    "ais 5Kv,Fran\xC3\xA7"
                    "ais,"
                    "5k,5,0,20,0.00,0.0000,0.1611,0\r\n"
                    "room12/quorvel_dat.txt,3,\"'=Dr, Who\",Fran\xC3\xA7"
                    "ais 5Kv,Fran\xC3\xA7"
                    "ais,"
                    "Err,0,1,20,0.05,0.0089,0.2361,0\r\n");
    options.decimalMark = ',';
    options.delimiter = ';';
    r.result.counts = {25, 20, 20, 20, 20, 20};
    // The counts were replaced in place, so what was derived from the old ones must be worked out
    // again.
    r.derive(defaultMaxFalseAlarms, false);
    const std::string odd = longCsvRows(r, options);
    // 20 of 20 mirrors the 0 of 20 case: 1 - 0.1611 = 0.8389. The final 1 marks the whole result
    // as invalid, so it also appears on bands whose own count is in range.
    EXPECT_NE(odd.find(";1k;1;20;20;1,00;0,8389;1,0000;1\r\n"), std::string::npos) << odd;
    // A count above 20 has no share.
    EXPECT_NE(odd.find(";Err;0;25;20;;;;1\r\n"), std::string::npos) << odd;
}
