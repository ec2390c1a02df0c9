// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/csv/items_csv.h"

#include "text/encoding.h"
#include "text/format.h"

#include <map>

namespace quorvel::report {

namespace {

// The rank of each control item among the pseudowords surest to be taken for words, from 1.
std::map<std::pair<std::string, std::string>, int> falseAlarmRanks(const ListItems& list) {
    std::map<std::pair<std::string, std::string>, int> ranks;
    int rank = 0;
    for (const auto& stat : list.pseudowordsByFalseAlarm) {
        // The rank is the place in pseudowordsByFalseAlarm, raised before it is stored, so the
        // first entry gets 1 and the third gets 3. If a pair of level and item came twice, the
        // later rank would replace the earlier.
        ranks[{stat.level, stat.item}] = ++rank;
    }
    return ranks;
}

} // namespace

std::string itemsCsv(const ItemAnalysis& analysis, const CsvOptions& options) {
    const char d = options.delimiter;
    std::string out;
    if (options.byteOrderMark) {
        out += utf8ByteOrderMark;
    }
    for (const auto* name : {"list", "level", "item", "line", "slot", "answers", "yes", "yes_share",
                             "yes_share_low", "item_rest", "false_alarm_rank", "median_rt_ms"}) {
        // A delimiter goes before each name but the first, which is recognised by out holding
        // nothing beyond the byte order mark.
        if (out.size() > (options.byteOrderMark ? utf8ByteOrderMark.size() : 0)) {
            out += d;
        }
        out += name;
    }
    out += "\r\n";
    for (const auto& list : analysis.lists) {
        const auto ranks = falseAlarmRanks(list);
        for (const auto& stat : list.items) {
            const auto rank = ranks.find({stat.level, stat.item});
            // spreadsheetText has to run before csvField: once a field is wrapped in quotes its
            // first character is a quote, and a leading = would go unnoticed.
            out += csvField(spreadsheetText(list.list), d);
            out += d;
            out += csvField(spreadsheetText(stat.level), d);
            out += d;
            out += csvField(spreadsheetText(stat.item), d);
            out += d + std::to_string(stat.line) + d + std::to_string(stat.slot) + d +
                   std::to_string(stat.answers) + d + std::to_string(stat.yes) + d;
            // With a decimal comma and a comma as delimiter, a bare 0,8500 would split into two
            // cells, so the formatted numbers go through csvField too.
            out += csvField(formatFixed(stat.yesShare(), 4, options.decimalMark), d);
            out += d;
            out += csvField(formatFixed(stat.yesShareLow(), 4, options.decimalMark), d);
            out += d;
            out += csvField(formatFixed(stat.itemRest, 4, options.decimalMark), d);
            out += d;
            // An item outside the ranking leaves this cell empty, so the row still has its twelve
            // columns.
            out += rank == ranks.end() ? std::string() : std::to_string(rank->second);
            out += d;
            out += csvField(formatFixed(stat.medianRtMs, 0, options.decimalMark), d);
            out += "\r\n";
        }
    }
    return out;
}

} // namespace quorvel::report
