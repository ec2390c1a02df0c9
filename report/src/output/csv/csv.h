// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/record.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::report {

struct CsvOptions {
    char delimiter = ',';
    char decimalMark = '.';
    bool byteOrderMark = true;
};

// One field quoted as RFC 4180 asks: in double quotes, quotes doubled, when it holds the
// delimiter, a double quote, CR or LF.
[[nodiscard]] std::string csvField(std::string_view text, char delimiter = ',');
void appendCsvField(std::string& out, std::string_view text, char delimiter = ',');

// A typed text (name, list, file) made safe for a spreadsheet: one that begins with =, +, -, @,
// a tab or CR, which a spreadsheet would run as a formula, gets a leading apostrophe.
[[nodiscard]] std::string spreadsheetText(std::string_view text);

// The header row, with the byte order mark when asked for, appended to out.
void appendCsvHeader(std::string& out, const CsvOptions& options = {});

// Table text built a block at a time, each row written in place: what the program writes in
// blocks to its output.
class CsvBlock {
public:
    explicit CsvBlock(std::size_t capacity);

    void appendHeader(const CsvOptions& options);
    void appendRow(const Record& record, const CsvOptions& options);

    [[nodiscard]] std::string_view text() const { return {bytes_.data(), size_}; }
    [[nodiscard]] std::size_t size() const { return size_; }
    void clear() { size_ = 0; }

private:
    std::vector<char> bytes_; // all of it usable: written up to size_
    std::size_t size_ = 0;
};

// The table: a header row, then one row per record; rows end with CR LF; UTF-8.
[[nodiscard]] std::string toCsv(std::span<const Record> records, const CsvOptions& options = {});

} // namespace quorvel::report
