// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/item_record.h"

#include "quorvel/scores.h"
#include "text/encoding.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <tuple>

namespace quorvel::report {

namespace {

constexpr std::array<std::string_view, 12> columnNames{
    "test_id", "finished_utc", "name",  "list", "code",   "position",
    "line",    "slot",         "level", "item", "answer", "rt_ms"};

enum Column {
    testId,
    finishedUtc,
    name,
    list,
    code,
    position,
    line,
    slot,
    level,
    item,
    answer,
    rt
};

template <typename Number> std::optional<Number> number(std::string_view text) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string_view> splitTabs(std::string_view row) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const auto tab = row.find('\t', start);
        fields.push_back(row.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// The test being read: its rows come one after another.
struct Pending {
    ItemTest test;
    std::string name; // the name and list as the rows hold them
    std::string list;
    std::vector<bool> seen = std::vector<bool>(itemsPerTest + 1, false);
    bool broken = false;
};

} // namespace

std::optional<int> ItemAnswer::levelNumber() const {
    if (level.size() == 1 && level[0] >= '0' && level[0] <= '5') {
        return level[0] - '0';
    }
    return std::nullopt;
}

Counts ItemTest::counts() const {
    Counts counts{};
    for (const auto& a : answers) {
        if (const auto k = a.levelNumber(); a.yes && k) {
            ++counts[static_cast<std::size_t>(*k)];
        }
    }
    return counts;
}

ItemsFile readItemsFile(std::string_view bytes, std::string_view fileName) {
    ItemsFile result;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    std::array<std::size_t, columnNames.size()> where{};
    for (std::size_t c = 0; c < where.size(); ++c) {
        where[c] = c;
    }
    std::size_t widest = where.size() - 1;
    std::set<std::string> done;
    std::set<std::string> brokenIds; // tests with a row that could not be read
    std::optional<Pending> pending;

    auto remark = [&](Diagnostic::Kind kind, int lineNumber, std::string message) {
        result.diagnostics.push_back(
            {kind, std::string(fileName), lineNumber, std::move(message), {}, {}});
    };
    auto close = [&] {
        if (!pending) {
            return;
        }
        auto& p = *pending;
        const bool complete =
            std::all_of(p.seen.begin() + 1, p.seen.end(), [](bool s) { return s; });
        p.broken = p.broken || brokenIds.contains(p.test.testId);
        if (p.broken || !complete) {
            remark(Diagnostic::Kind::Skipped, p.test.line,
                   "test " + p.test.testId + " skipped: " +
                       (p.broken ? "its rows disagree"
                                 : "it has " + std::to_string(p.test.answers.size()) +
                                       " of the 120 answers"));
        } else if (!done.insert(p.test.testId).second) {
            remark(Diagnostic::Kind::Skipped, p.test.line,
                   "test " + p.test.testId + " skipped: read already");
        } else {
            std::sort(
                p.test.answers.begin(), p.test.answers.end(),
                [](const ItemAnswer& a, const ItemAnswer& b) { return a.position < b.position; });
            result.tests.push_back(std::move(p.test));
        }
        pending.reset();
    };

    int lineNumber = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        auto end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view row = bytes.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (row.ends_with('\r')) {
            row.remove_suffix(1);
        }
        if (row.empty()) {
            continue;
        }
        const auto fields = splitTabs(row);
        if (std::find(fields.begin(), fields.end(), columnNames[testId]) != fields.end()) {
            // A header row names the columns of the rows below it.
            std::array<std::optional<std::size_t>, columnNames.size()> named{};
            for (std::size_t f = 0; f < fields.size(); ++f) {
                for (std::size_t c = 0; c < columnNames.size(); ++c) {
                    if (fields[f] == columnNames[c] && !named[c]) {
                        named[c] = f;
                    }
                }
            }
            std::string missing;
            for (std::size_t c = 0; c < named.size(); ++c) {
                if (!named[c]) {
                    missing += (missing.empty() ? "" : ", ") + std::string(columnNames[c]);
                }
            }
            if (!missing.empty()) {
                remark(Diagnostic::Kind::Warning, lineNumber,
                       "header without " + missing + "; columns taken in the usual order");
                continue;
            }
            widest = 0;
            for (std::size_t c = 0; c < named.size(); ++c) {
                where[c] = *named[c];
                widest = std::max(widest, where[c]);
            }
            continue;
        }
        if (fields.size() <= widest) {
            remark(Diagnostic::Kind::Skipped, lineNumber,
                   "row skipped: " + std::to_string(fields.size()) + " columns");
            continue;
        }
        auto field = [&](Column c) { return fields[where[c]]; };
        const auto codeValue = number<int>(field(code));
        const auto positionValue = number<int>(field(position));
        const auto lineValue = number<int>(field(line));
        const auto slotValue = number<int>(field(slot));
        const auto rtValue = number<long long>(field(rt));
        const bool yes = field(answer) == "yes";
        std::string problem;
        if (field(testId).empty()) {
            problem = "no test_id";
        } else if (!positionValue || *positionValue < 1 || *positionValue > itemsPerTest) {
            problem = "position is not 1 to 120";
        } else if (!codeValue || !lineValue || !slotValue || !rtValue) {
            problem = "code, line, slot or rt_ms is not a number";
        } else if (!yes && field(answer) != "no") {
            problem = "answer is neither yes nor no";
        }
        if (!problem.empty()) {
            remark(Diagnostic::Kind::Skipped, lineNumber, "row skipped: " + problem);
            brokenIds.insert(std::string(field(testId)));
            continue;
        }
        if (!pending || pending->test.testId != field(testId)) {
            close();
            pending.emplace();
            auto& t = pending->test;
            t.file = std::string(fileName);
            t.line = lineNumber;
            t.testId = std::string(field(testId));
            t.finishedUtc = std::string(field(finishedUtc));
            pending->name = std::string(field(name));
            pending->list = std::string(field(list));
            // Shown as the names of the data files are, so that the two records compare.
            t.name = displayText(trimBlanks(field(name)), Encoding::utf8);
            t.list = displayText(trimBlanks(field(list)), Encoding::utf8);
            t.code = *codeValue;
        }
        auto& p = *pending;
        if (p.seen[static_cast<std::size_t>(*positionValue)] || p.name != field(name) ||
            p.list != field(list)) {
            p.broken = true;
        }
        p.seen[static_cast<std::size_t>(*positionValue)] = true;
        p.test.answers.push_back({*positionValue, *lineValue, *slotValue, std::string(field(level)),
                                  std::string(field(item)), yes, *rtValue});
    }
    close();
    std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    return result;
}

} // namespace quorvel::report
