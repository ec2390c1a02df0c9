// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel::testing {

// One 15-character item: the level mark, the word, blanks.
[[nodiscard]] std::string item(char mark, std::string_view word);

// A well-formed line: one item of each level 0 to 5 in order, the words naming line and level
// ("0w7l0", "1w7l1", ...). With `items` below 6 the line ends early, as if the last items
// were missing.
[[nodiscard]] std::string wellFormedLine(int line, int items = 6);

// A word file of `lines` well-formed lines, each ended by CR LF.
[[nodiscard]] std::string wordFileText(int lines, int itemsPerLine = 6);

// Writes `bytes` to `path`, making the folders on the way; raises std::runtime_error when
// that fails.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

// The word file of catalogue entry `entry` in the working folder `workDir`.
[[nodiscard]] std::filesystem::path listFile(const std::filesystem::path& workDir, int entry);

// Writes the word file of catalogue entry `entry` in the working folder `workDir`.
void writeList(const std::filesystem::path& workDir, int entry, std::string_view bytes);

// The whole content of a file; empty when it cannot be read.
[[nodiscard]] std::string readFile(const std::filesystem::path& path);

} // namespace quorvel::testing
