// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a word file on Windows: share modes in place of locks, devices refused.
#include "quorvel/testing/steps.h"
#include "quorvel/testing/temp_dir.h"
#include "quorvel/testing/word_files.h"
#include "quorvel/wordfile.h"

#include <gtest/gtest.h>
#include <windows.h>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

std::string loadError(const std::filesystem::path& path) {
    return errorOf([&] { (void)loadWordFile(path, "quorvel_res/english5k.txt"); });
}

// Runs `check` while another program has `file` open with `access` and `share`.
template <typename Check>
void whileOpen(const std::filesystem::path& file, DWORD access, DWORD share, Check check) {
    const HANDLE other = ::CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    check();
    ::CloseHandle(other);
}

} // namespace

class LoadWordFileOnWindows : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file = dir.path() / "words.txt";
};

// Another program writing the file: we must not read half a file.
TEST_F(LoadWordFileOnWindows, FileOpenForWritingCannotBeOpened) {
    writeFile(file, wordFileText(3));
    whileOpen(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
              [&] { EXPECT_EQ(loadError(file), "Cannot open file quorvel_res/english5k.txt"); });
    EXPECT_EQ(loadWordFile(file, "x").count(), 3);
}

// Others may still read the file while we read it.
TEST_F(LoadWordFileOnWindows, OtherReadersDoNotBlockUs) {
    writeFile(file, wordFileText(3));
    whileOpen(file, GENERIC_READ, FILE_SHARE_READ,
              [&] { EXPECT_EQ(loadWordFile(file, "x").count(), 3); });
}

TEST_F(LoadWordFileOnWindows, FolderWithAccents) {
    const auto folder = dir.path() / L"Fran\u00E7ais \u00E9l\u00E8ves";
    writeFile(folder / "words.txt", wordFileText(4));
    EXPECT_EQ(loadWordFile(folder / "words.txt", "x").count(), 4);
}

// A device could make the load wait for ever or eat memory.
TEST_F(LoadWordFileOnWindows, DeviceCannotBeOpened) {
    EXPECT_EQ(loadError("NUL"), "Cannot open file quorvel_res/english5k.txt");
}
