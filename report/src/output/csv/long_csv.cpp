// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/csv/long_csv.h"

#include "stats/measures.h"
#include "text/encoding.h"
#include "text/format.h"

#include <array>

namespace quorvel::report {

namespace {

// Writes results as one row per band: longCsvHeader gives the column names and longCsvRows the
// rows of one record. Both go through joinRow, which quotes the fields and ends the row, so the
// two lists of fields must keep the same order and number. Nothing is kept between calls; the
// header has to come first, since a byte order mark belongs at the very start of the text.
constexpr int bandItems = quorvel::gaugeMaximum;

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

std::string longCsvRows(const Record& r, const CsvOptions& options) {
    const auto& labels = levelLabels;
    std::string out;
    // The level is also the index into counts and labels, where the control band sits at 0;
    // listing 0 last puts it after the five word bands.
    for (const int level : {1, 2, 3, 4, 5, 0}) {
        const int yes = r.result.counts[level];
        // A count outside 0 to bandItems has no meaningful share: the yes cell still shows it,
        // while share, share_low and share_high stay empty.
        const bool inRange = yes >= 0 && yes <= bandItems;
        std::string share;
        std::string low;
        std::string high;
        if (inRange) {
            const Range interval = wilsonInterval(yes, bandItems);
            // Two decimals are exact for 20 items, as 17 yes answers give 0.85; the interval ends
            // fall between such steps and get four.
            share = formatFixed(double(yes) / bandItems, 2, options.decimalMark);
            low = formatFixed(interval.low, 4, options.decimalMark);
            high = formatFixed(interval.high, 4, options.decimalMark);
        }
        out += joinRow({spreadsheetText(r.file), std::to_string(r.line),
                        spreadsheetText(r.result.name), spreadsheetText(r.result.listName),
                        spreadsheetText(r.language), std::string(labels[level]),
                        std::to_string(level), std::to_string(yes), std::to_string(bandItems),
                        share, low, high, r.standing == Standing::Invalid ? "1" : "0"},
                       options.delimiter);
    }
    return out;
}

} // namespace quorvel::report
