// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/csv/long_csv.h"

#include "text/encoding.h"
#include "text/format.h"

#include <array>

namespace quorvel::report {

namespace {

constexpr int bandItems = 20;

std::string joinRow(std::initializer_list<std::string> fields, char delimiter) {
    std::string row;
    bool first = true;
    for (const std::string& field : fields) {
        if (!first) {
            row += delimiter;
        }
        first = false;
        row += csvField(field, delimiter);
    }
    return row + "\r\n";
}

} // namespace

std::string longCsvHeader(const CsvOptions& options) {
    std::string out;
    if (options.byteOrderMark) {
        out += utf8ByteOrderMark;
    }
    return out + joinRow({"class", "line", "name", "list", "language", "band", "level", "yes",
                          "items", "share", "share_low", "share_high", "invalid"},
                         options.delimiter);
}

std::string longCsvRows(const LongResult& r, const CsvOptions& options) {
    static constexpr std::array<const char*, 6> labels = {"Err", "1k", "2k", "3k", "4k", "5k"};
    std::string out;
    for (const int level : {1, 2, 3, 4, 5, 0}) {
        const int yes = r.counts[level];
        const bool inRange = yes >= 0 && yes <= bandItems;
        std::string share;
        std::string low;
        std::string high;
        if (inRange) {
            const Range interval = wilsonInterval(yes, bandItems);
            share = formatFixed(double(yes) / bandItems, 2, options.decimalMark);
            low = formatFixed(interval.low, 4, options.decimalMark);
            high = formatFixed(interval.high, 4, options.decimalMark);
        }
        out +=
            joinRow({spreadsheetText(r.classLabel), std::to_string(r.line), spreadsheetText(r.name),
                     spreadsheetText(r.list), spreadsheetText(r.language), labels[level],
                     std::to_string(level), std::to_string(yes), std::to_string(bandItems), share,
                     low, high, r.invalid ? "1" : "0"},
                    options.delimiter);
    }
    return out;
}

} // namespace quorvel::report
