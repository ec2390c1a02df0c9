// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an existing file holds, told from its first lines: an output must never replace an
// input of the report, nor a key be taken from one.

#include <cstddef>
#include <string>

namespace quorvel::report {

enum class InputKind { other, dataFile, itemRecord };

// Lines looked at, and bytes read at most, to tell what a file is.
inline constexpr int linesToRecognise = 32;
inline constexpr std::size_t bytesToRecognise = 256u * 1024 * 1024;

// A data file holds a whole result line among its first lines, however long the line (a long
// name pasted into the test makes one); an item record has the header of one among them.
// Anything that is not a regular file, or cannot be read, is `other`.
[[nodiscard]] InputKind inputKindOf(const std::string& path);

[[nodiscard]] inline bool holdsResultLines(const std::string& path) {
    return inputKindOf(path) == InputKind::dataFile;
}

} // namespace quorvel::report
