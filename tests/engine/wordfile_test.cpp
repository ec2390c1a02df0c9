// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/error.h"
#include "quorvel/testing/cases.h"
#include "quorvel/testing/steps.h"
#include "quorvel/testing/temp_dir.h"
#include "quorvel/testing/word_files.h"
#include "quorvel/wordfile.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace quorvel;
using namespace quorvel::testing;

using ItemCase = Case<std::string, SplitItem>;

class Split : public ::testing::TestWithParam<ItemCase> {};

// An item is one mark character followed by a word that ends at the first blank, so the mark and
// the word are compared together as one SplitItem.
TEST_P(Split, LevelMarkAndWord) {
    EXPECT_EQ(split(GetParam().input), GetParam().expected);
}

// The full items are 15 characters long: "0blurk" and nine blanks give "0" and "blurk". The blank
// is what ends a word, so "4harbourharbour" and "5ox", which have none, keep their mark but give
// an empty word. The accented literals are broken after \xE7 because the next letter, "a", is
// itself a hex digit and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Items, Split,
    ::testing::Values(ItemCase{"padded", "0blurk         ", {"0", "blurk"}},
                      ItemCase{"longest_word", "3abcdefghijklm ", {"3", "abcdefghijklm"}},
                      ItemCase{"accented",
                               "2fran\xE7"
                               "ais      ",
                               {"2", "fran\xE7"
                                     "ais"}},
                      ItemCase{"empty", "", {"", ""}},
                      ItemCase{"blank_mark", "               ", {" ", ""}},
                      ItemCase{"no_blank", "4harbourharbour", {"4", ""}},
                      ItemCase{"short_item", "5ox", {"5", ""}},
                      ItemCase{"mark_only", "1", {"1", ""}}),
    quorvel::testing::caseLabel);

TEST(Catalogue, NamesAndExactFileCase) {
    // Stops the test here on a wrong size, since the fixed indexes below go up to 7.
    ASSERT_EQ(catalogue.size(), 8u);
    EXPECT_EQ(entryName(1), "Fran\xE7"
                            "ais 5K");
    EXPECT_EQ(catalogue[3].shownName, "Castellano 5K");
    EXPECT_EQ(catalogue[3].path, "quorvel_res/spanish5K.txt");
    EXPECT_EQ(catalogue[2].path, "quorvel_res/french5Kv.txt");
    EXPECT_EQ(catalogue[7].path, "quorvel_res/svensk5k.txt");
    // Index 8 is one past the last of the 8 entries.
    EXPECT_THROW((void)entryName(8), Error);
}

class LoadWordFile : public ::testing::Test {
protected:
    // Must stay above file: members are initialised in order of declaration, and file is built
    // from dir.path().
    TempDir dir;
    std::filesystem::path file = dir.path() / "words.txt";

    // Gives the message of a failed load. The second argument is the catalogue path, so the tests
    // can tell whether the message shows it or the real path.
    static std::string loadError(const std::filesystem::path& path) {
        return errorOf([&] { (void)loadWordFile(path, "quorvel_res/english5k.txt"); });
    }
};

TEST_F(LoadWordFile, ReadsLinesInFileOrder) {
    writeFile(file, wordFileText(150));
    const LineStore store = loadWordFile(file, "x");
    ASSERT_EQ(store.count(), 150);
    EXPECT_EQ(store.get(0), wellFormedLine(0));
    EXPECT_EQ(store.get(149), wellFormedLine(149));
}

TEST_F(LoadWordFile, MissingFileOrDirectoryNamesTheCataloguePath) {
    EXPECT_EQ(loadError(file), "Cannot open file quorvel_res/english5k.txt");
    EXPECT_EQ(loadError(dir.path()), "Cannot open file quorvel_res/english5k.txt");
}

#ifndef _WIN32 // the locks, devices and pipes of Windows: windows/wordfile_test.cpp
// Another program writing the file holds an exclusive lock; we must not read half a file.
TEST_F(LoadWordFile, FileLockedForWritingCannotBeOpened) {
    writeFile(file, wordFileText(3));
    const int writer = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    // flock ties the lock to this one opening of the file, so the loader's own opening conflicts
    // with it even within the same process.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    // The load has to fail at once: waiting for the lock would hang, as this same thread holds it.
    EXPECT_EQ(loadError(file), "Cannot open file quorvel_res/english5k.txt");
    ::close(writer);
    EXPECT_EQ(loadWordFile(file, "x").count(), 3);
}

// Others may still read the file while we hold our shared lock.
TEST_F(LoadWordFile, SharedReadersDoNotBlockUs) {
    writeFile(file, wordFileText(3));
    const int reader = ::open(file.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(reader, LOCK_SH), 0);
    EXPECT_EQ(loadWordFile(file, "x").count(), 3);
    ::close(reader);
}

#endif

TEST_F(LoadWordFile, CapacityIsOneMebibyte) {
    // Fills the store to its last byte. The text has no line end and still counts as one line; the
    // added "\n" is then one byte too many.
    std::string text(wordStoreCapacity, 'a');
    writeFile(file, text);
    EXPECT_EQ(loadWordFile(file, "x").count(), 1);
    writeFile(file, text + "\n");
    EXPECT_EQ(loadError(file), "Text exceeds memo capacity");
}

#ifndef _WIN32
// Endless sources stop at the capacity instead of eating memory or hanging.
TEST_F(LoadWordFile, EndlessDeviceAndSilentPipe) {
    EXPECT_EQ(loadError("/dev/zero"), "Text exceeds memo capacity");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. The load
    // must return by itself, with no lines.
    const auto fifo = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(loadWordFile(fifo, "x").count(), 0);
}
#endif
