// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Item records (quorvel_items.tsv): every answer of every finished test.

#include "model/record.h"

#include <cstddef>
#include <functional>
#include <memory>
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
//
// The record is read in pieces of any size, like a data file: each test and each remark is
// handed on as soon as it is complete, and only the test being read and the unfinished end of
// a piece are kept. A row longer than `maxRowLength` is skipped.
class ItemRecordReader {
public:
    using OnTest = std::function<void(ItemTest&&)>;
    using OnRemark = std::function<void(Diagnostic&&)>;
    static constexpr std::size_t maxRowLength = 1024 * 1024;

    ItemRecordReader(std::string file, OnTest onTest, OnRemark onRemark);
    ~ItemRecordReader();
    ItemRecordReader(const ItemRecordReader&) = delete;
    ItemRecordReader& operator=(const ItemRecordReader&) = delete;

    void feed(std::string_view bytes);
    // The end of the record: a last row without a line end, and the last test.
    void finish();

private:
    struct State;
    void row(std::string_view bytes, bool tooLong);
    std::unique_ptr<State> state_;
};

// A whole record in memory; the remarks in the order of their lines.
[[nodiscard]] ItemsFile readItemsFile(std::string_view bytes, std::string_view fileName);

// Whether a row is the header of an item record: it names every column.
[[nodiscard]] bool isItemHeader(std::string_view row);

} // namespace quorvel::report
