// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A spreadsheet workbook (.xlsx) written row by row: numbers are stored as numbers and texts as
// texts, so no delimiter, decimal mark or character set has to be agreed with the program that
// opens it, and no text is ever taken for a formula. Rows of a sheet must be written in order;
// memory stays constant whatever the number of rows.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::report {

// A sheet name a spreadsheet accepts, made from `wanted`: the characters [ ] : * ? / \ become
// '-', leading and trailing apostrophes and blanks go, at most 31 characters (the end is kept,
// where paths differ), never "History", never empty, and unlike every name in `taken` (letter
// case ignored) by a number at its end if need be.
[[nodiscard]] std::string sheetName(std::string_view wanted, const std::vector<std::string>& taken);

class XlsxWriter {
public:
    // Nothing is written to `path` before close().
    explicit XlsxWriter(const std::string& path);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    [[nodiscard]] bool ok() const { return workbook_ != nullptr && error_.empty(); }

    // A new sheet, named by sheetName(); returns its index.
    int addSheet(std::string_view wantedName);
    [[nodiscard]] const std::string& name(int sheet) const { return names_.at(sheet); }

    void text(int sheet, int row, int column, std::string_view value);
    void heading(int sheet, int row, int column, std::string_view value); // bold
    void number(int sheet, int row, int column, double value);            // nothing if not finite
    void optionalNumber(int sheet, int row, int column, const std::optional<double>& value);
    // A date and time cell (yyyy-mm-dd hh:mm:ss), shown as `when` is in UTC.
    void dateTime(int sheet, int row, int column, std::chrono::system_clock::time_point when);
    void columnWidth(int sheet, int firstColumn, int lastColumn, double width);
    void freezeTopRows(int sheet, int rows);

    // Writes the file. The first problem met, or none.
    [[nodiscard]] std::optional<std::string> close();

private:
    void note(int code);

    void* workbook_ = nullptr;
    std::vector<void*> sheets_;
    std::vector<std::string> names_;
    void* bold_ = nullptr;
    void* date_ = nullptr;
    std::string error_;
    bool closed_ = false;
};

} // namespace quorvel::report
