// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Item records (quorvel_items.tsv): every answer of every finished test.

#include "model/record.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::report {

inline constexpr int itemsPerTest = 120;

// One answered item.
struct ItemAnswer {
    int position = 0;  // 1 to 120
    int line = 0;      // line of the word file, from 1; 0 for none
    int slot = 0;      // 1 to 6
    std::string level; // the level mark as in the word file
    std::string item;  // UTF-8
    bool yes = false;
    long long rtMs = 0;

    // The level 0 to 5, or none for a mark that is no such digit.
    [[nodiscard]] std::optional<int> levelNumber() const;

    bool operator==(const ItemAnswer&) const = default;
};

// The 120 answers of one test, in the order shown. Texts are UTF-8.
struct ItemTest {
    std::string file; // as named on the command line
    int line = 0;     // the test's first row, counted from 1
    std::string testId;
    std::string finishedUtc;
    std::string name;
    std::string list;
    int code = 0;
    std::vector<ItemAnswer> answers;

    // Yes answers per level, as the test counts them: [0] controls, [1]..[5] the bands.
    [[nodiscard]] Counts counts() const;
};

struct ItemsFile {
    std::vector<ItemTest> tests;
    std::vector<Diagnostic> diagnostics;
};

// Reads an item record: UTF-8, tab-separated, LF or CR LF line ends; header rows (wherever they
// are, so that joined files read as well) name the columns. A test is kept only with exactly
// the positions 1 to 120; rows that cannot be read and incomplete tests are reported.
[[nodiscard]] ItemsFile readItemsFile(std::string_view bytes, std::string_view fileName);

} // namespace quorvel::report
