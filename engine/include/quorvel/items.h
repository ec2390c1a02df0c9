// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quorvel/datafile.h"
#include "quorvel/item_columns.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The item record: every answer of every finished test, for research. Kept only when a file of
// this name already exists in the working folder, like the data file.
inline constexpr std::string_view itemsFileName = "quorvel_items.tsv";

// The columns of the item record and its header row are itemColumns and itemsHeader
// (quorvel/item_columns.h); itemRows() writes them in that order.

// One answered item. Texts are Windows-1252 bytes, as the test holds them.
struct ItemAnswer {
    int position = 0;      // 1 to 120, the order of showing
    int line = 0;          // line of the word file, from 1; 0 when it lay past the file's end
    int slot = 0;          // 1 to 6, the item's place in its line
    std::string level;     // the level mark
    std::string item;      // the word as shown
    bool yes = false;      // the answer that moved the test on
    std::int64_t rtMs = 0; // from the item appearing to the answering click

    bool operator==(const ItemAnswer&) const = default;
};

// What the rows of one test share. Texts are Windows-1252 bytes.
struct ItemTest {
    std::string testId;      // 32 lower-case hexadecimal digits
    std::string finishedUtc; // ISO 8601 UTC with milliseconds
    std::string name;
    std::string list;
    int code = 0;
};

// 32 lower-case hexadecimal digits from the system's random source, never from the test's own
// generator, so that two tests with the same code still get different ids.
[[nodiscard]] std::string newTestId();

// "2026-12-15T09:30:12.345Z"
[[nodiscard]] std::string isoUtcMilliseconds(std::chrono::system_clock::time_point when);

// Windows-1252 bytes as UTF-8, with each control character (0x00 to 0x1F and 0x7F: tab, CR and
// LF would break the row, escape would drive a terminal) as a blank, as in the result line.
[[nodiscard]] std::string itemField(std::string_view bytes);

// The rows of one test, each ended by LF, without the header.
[[nodiscard]] std::string itemRows(const ItemTest& test, std::span<const ItemAnswer> answers);

// Appends the rows of one finished test to an existing item record, after the header row when
// the file is empty, with the data file's guarantees and messages (appendRecord()). Does nothing,
// and builds no rows, when no such file exists (a directory of that name counts as none).
// Raises FileError.
Appended appendItems(const std::filesystem::path& file, const ItemTest& test,
                     std::span<const ItemAnswer> answers, const AppendPolicy& policy = {});

// As above, with the columns the rows share made by `test` only once the file has been found.
Appended appendItems(const std::filesystem::path& file, const std::function<ItemTest()>& test,
                     std::span<const ItemAnswer> answers, const AppendPolicy& policy = {});

} // namespace quorvel
