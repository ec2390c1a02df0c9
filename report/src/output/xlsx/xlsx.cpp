// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/xlsx/xlsx.h"

#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace quorvel::report {

namespace {

constexpr std::size_t sheetNameLimit = 31;

// Code points of a UTF-8 text, as the byte offsets where each begins.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    return starts;
}

// The last `limit` characters of a UTF-8 text.
std::string lastCharacters(std::string_view text, std::size_t limit) {
    const auto starts = characterStarts(text);
    if (starts.size() <= limit) {
        return std::string(text);
    }
    return std::string(text.substr(starts[starts.size() - limit]));
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

// Control characters cannot be stored in the workbook's XML; they become U+FFFD.
std::string cellText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t' && u != '\n') || u == 0x7F) {
            out += "\uFFFD";
        } else {
            out += c;
        }
    }
    return out;
}

lxw_workbook* book(void* p) {
    return static_cast<lxw_workbook*>(p);
}
lxw_worksheet* sheetOf(const std::vector<void*>& sheets, int index) {
    return static_cast<lxw_worksheet*>(sheets.at(static_cast<std::size_t>(index)));
}

} // namespace

std::string sheetName(std::string_view wanted, const std::vector<std::string>& taken) {
    std::string name;
    for (const char c : wanted) {
        const auto u = static_cast<unsigned char>(c);
        if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) {
            name += '-';
        } else if (u < 0x20 || u == 0x7F) {
            name += ' ';
        } else {
            name += c;
        }
    }
    const auto trim = [](std::string& s) {
        const auto first = s.find_first_not_of(" '");
        if (first == std::string::npos) {
            s.clear();
            return;
        }
        s = s.substr(first, s.find_last_not_of(" '") - first + 1);
    };
    trim(name);
    name = lastCharacters(name, sheetNameLimit);
    trim(name);
    if (name.empty() || lowerAscii(name) == "history") {
        name = "Sheet";
    }
    const auto isTaken = [&taken](const std::string& candidate) {
        const std::string lower = lowerAscii(candidate);
        return std::any_of(taken.begin(), taken.end(),
                           [&](const std::string& t) { return lowerAscii(t) == lower; });
    };
    std::string unique = name;
    for (int number = 2; isTaken(unique); ++number) {
        const std::string suffix = " (" + std::to_string(number) + ")";
        unique = name;
        // Shorten from the front so that the suffix fits.
        const auto starts = characterStarts(unique);
        const std::size_t room = sheetNameLimit - suffix.size();
        if (starts.size() > room) {
            unique = unique.substr(starts[starts.size() - room]);
        }
        unique += suffix;
    }
    return unique;
}

XlsxWriter::XlsxWriter(const std::string& path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    workbook_ = workbook_new_opt(path.c_str(), &options);
    if (workbook_ == nullptr) {
        error_ = "cannot start the workbook";
        return;
    }
    auto* format = workbook_add_format(book(workbook_));
    format_set_bold(format);
    bold_ = format;
    auto* date = workbook_add_format(book(workbook_));
    format_set_num_format(date, "yyyy-mm-dd hh:mm:ss");
    date_ = date;
}

XlsxWriter::~XlsxWriter() {
    if (workbook_ != nullptr && !closed_) {
        lxw_workbook_free(book(workbook_));
    }
}

void XlsxWriter::note(int code) {
    if (code != LXW_NO_ERROR && error_.empty()) {
        error_ = lxw_strerror(static_cast<lxw_error>(code));
    }
}

int XlsxWriter::addSheet(std::string_view wantedName) {
    const std::string name = sheetName(wantedName, names_);
    lxw_worksheet* sheet = nullptr;
    if (workbook_ != nullptr) {
        sheet = workbook_add_worksheet(book(workbook_), name.c_str());
        if (sheet == nullptr && error_.empty()) {
            error_ = "cannot add the sheet " + name;
        }
    }
    sheets_.push_back(sheet);
    names_.push_back(name);
    return static_cast<int>(sheets_.size()) - 1;
}

void XlsxWriter::text(int sheet, int row, int column, std::string_view value) {
    if (auto* s = sheetOf(sheets_, sheet); s != nullptr && !value.empty()) {
        note(worksheet_write_string(s, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                    cellText(value).c_str(), nullptr));
    }
}

void XlsxWriter::heading(int sheet, int row, int column, std::string_view value) {
    if (auto* s = sheetOf(sheets_, sheet); s != nullptr) {
        note(worksheet_write_string(s, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                    cellText(value).c_str(), static_cast<lxw_format*>(bold_)));
    }
}

void XlsxWriter::dateTime(int sheet, int row, int column,
                          std::chrono::system_clock::time_point when) {
    // A spreadsheet date is the number of days since 1899-12-30, the time of day its fraction.
    using namespace std::chrono;
    constexpr auto epoch = sys_days{1899y / 12 / 30};
    const double days = duration<double, days::period>(when - epoch).count();
    if (auto* s = sheetOf(sheets_, sheet); s != nullptr && std::isfinite(days)) {
        note(worksheet_write_number(s, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                    days, static_cast<lxw_format*>(date_)));
    }
}

void XlsxWriter::number(int sheet, int row, int column, double value) {
    if (auto* s = sheetOf(sheets_, sheet); s != nullptr && std::isfinite(value)) {
        note(worksheet_write_number(s, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                    value, nullptr));
    }
}

void XlsxWriter::optionalNumber(int sheet, int row, int column,
                                const std::optional<double>& value) {
    if (value) {
        number(sheet, row, column, *value);
    }
}

void XlsxWriter::columnWidth(int sheet, int firstColumn, int lastColumn, double width) {
    if (auto* s = sheetOf(sheets_, sheet); s != nullptr) {
        note(worksheet_set_column(s, static_cast<lxw_col_t>(firstColumn),
                                  static_cast<lxw_col_t>(lastColumn), width, nullptr));
    }
}

void XlsxWriter::freezeTopRows(int sheet, int rows) {
    if (auto* s = sheetOf(sheets_, sheet); s != nullptr) {
        worksheet_freeze_panes(s, static_cast<lxw_row_t>(rows), 0);
    }
}

std::optional<std::string> XlsxWriter::close() {
    if (workbook_ == nullptr) {
        return error_.empty() ? std::string("cannot start the workbook") : error_;
    }
    if (closed_) {
        return std::nullopt;
    }
    if (sheets_.empty()) {
        addSheet("Sheet");
    }
    closed_ = true;
    const lxw_error result = workbook_close(book(workbook_));
    workbook_ = nullptr;
    if (!error_.empty()) {
        return error_;
    }
    if (result != LXW_NO_ERROR) {
        return std::string(lxw_strerror(result));
    }
    return std::nullopt;
}

} // namespace quorvel::report
