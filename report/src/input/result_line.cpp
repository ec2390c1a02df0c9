// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/result_line.h"

#include "quorvel/wordfile.h"
#include "text/encoding.h"

#include <bit>
#include <charconv>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel::report {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Decimal digits only, as the test program writes numbers; nothing above the largest int.
std::optional<int> toNumber(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') {
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.size() > 10) {
        return std::nullopt;
    }
    long long value = 0;
    for (const char c : digits) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// The number whose digits end just before text[end]: its value, and `end` moved to its first
// digit. Up to nine digits, which always fit an int, are read directly; longer numbers by
// toNumber. False when there are no digits there or the number is too large.
[[gnu::noinline]] bool anyNumberEndingAt(std::string_view text, std::size_t& end, int& value) {
    const char* const begin = text.data();
    const char* first = begin + end;
    int v = 0;
    int place = 1;
    int digits = 0;
    while (first > begin && digits < 9 && isDigit(first[-1])) {
        --first;
        v += (*first - '0') * place;
        place *= 10;
        ++digits;
    }
    if (digits == 0) {
        return false;
    }
    if (first > begin && isDigit(first[-1])) {
        while (first > begin && isDigit(first[-1])) {
            --first;
        }
        const auto number = toNumber(std::string_view(first, std::size_t(begin + end - first)));
        if (!number) {
            return false;
        }
        v = *number;
    }
    end = std::size_t(first - begin);
    value = v;
    return true;
}

// The same, with the counts of one or two digits, nearly every number of a line, read first
// and inline.
inline bool numberEndingAt(std::string_view text, std::size_t& end, int& value) {
    if (end >= 3 && isDigit(text[end - 1])) {
        if (!isDigit(text[end - 2])) {
            value = text[end - 1] - '0';
            end -= 1;
            return true;
        }
        if (!isDigit(text[end - 3])) {
            value = (text[end - 2] - '0') * 10 + (text[end - 1] - '0');
            end -= 2;
            return true;
        }
    }
    return anyNumberEndingAt(text, end, value);
}

bool separatorAt(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && text[at] == ':' && text[at + 1] == ' ';
}

// The place of the last ':' in text before `end`, or npos. Sixteen bytes at a time where the
// processor allows: the list name after it is searched on every line.
std::size_t lastColonBefore(std::string_view text, std::size_t end) {
    const char* const data = text.data();
#if defined(__SSE2__)
    const __m128i colon = _mm_set1_epi8(':');
    for (; end >= 16; end -= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + end - 16));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, colon)));
        if (found != 0) {
            return end - 16 + std::size_t(31 - std::countl_zero(found));
        }
    }
#endif
    while (end > 0) {
        if (data[--end] == ':') {
            return end;
        }
    }
    return std::string_view::npos;
}

// "name: raw: adjusted: list": the scores are the rightmost ": <number>: <number>: " in text.
// Found from the right, at the last of its three ": ", with the two numbers read backwards.
bool splitNameScoresList(std::string_view text, ResultView& result) {
    for (std::size_t last = lastColonBefore(text, text.size()); last != std::string_view::npos;
         last = lastColonBefore(text, last)) {
        if (!separatorAt(text, last)) {
            continue;
        }
        std::size_t at = last;
        int adjusted = 0;
        int raw = 0;
        if (!numberEndingAt(text, at, adjusted) || at < 2 || !separatorAt(text, at - 2)) {
            continue;
        }
        at -= 2;
        if (!numberEndingAt(text, at, raw) || at < 2 || !separatorAt(text, at - 2)) {
            continue;
        }
        result.name = text.substr(0, at - 2);
        result.storedRaw = raw;
        result.storedAdjusted = adjusted;
        result.listName = text.substr(last + 2);
        return true;
    }
    return false;
}

// Reads text as one result; the error when it is none.
const char* parseSingle(std::string_view text, ResultView& result) {
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
        --end;
    }
    if (end == 0) {
        return "empty line";
    }
    if (!numberEndingAt(text, end, result.counts[0]) || end < 2 || !separatorAt(text, end - 2)) {
        return "does not end in \": <control count>\"";
    }
    end -= 2;
    for (std::size_t band = 5; band >= 1; --band) {
        if (!numberEndingAt(text, end, result.counts[band]) || end == 0 || text[end - 1] != ' ') {
            return "no five band counts before \": <control count>\"";
        }
        --end;
    }
    if (!splitNameScoresList(text.substr(0, end), result)) {
        return "no \": <raw>: <adjusted>: \" before the list name";
    }
    return nullptr;
}

// The list names of the catalogue, as the test program writes them (Windows-1252) and as an
// editor that saved the file again in UTF-8 leaves them.
const std::vector<std::string>& catalogueListNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const CatalogueEntry& entry : catalogue) {
            all.emplace_back(entry.shownName);
            const std::string utf8 = windows1252ToUtf8(entry.shownName);
            if (utf8 != entry.shownName) {
                all.push_back(utf8);
            }
        }
        return all;
    }();
    return names;
}

bool takeNumber(std::string_view text, std::size_t& at, int& value) {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    const auto number = toNumber(text.substr(at, end - at));
    if (!number) {
        return false;
    }
    value = *number;
    at = end;
    return true;
}

bool takeText(std::string_view text, std::size_t& at, std::string_view expected) {
    if (text.substr(at, expected.size()) != expected) {
        return false;
    }
    at += expected.size();
    return true;
}

// The end of a whole result's tail ": raw: adjusted: list t1 t2 t3 t4 t5: t0 " that starts at
// `at` and names a list of the catalogue, or npos. Fills in everything but the name.
std::size_t matchTail(std::string_view text, std::size_t at, ResultLine& result) {
    if (!takeText(text, at, ": ") || !takeNumber(text, at, result.storedRaw) ||
        !takeText(text, at, ": ") || !takeNumber(text, at, result.storedAdjusted) ||
        !takeText(text, at, ": ")) {
        return std::string_view::npos;
    }
    for (const std::string& list : catalogueListNames()) {
        std::size_t pos = at;
        if (!takeText(text, pos, list)) {
            continue;
        }
        bool whole = true;
        for (int band = 1; band <= 5 && whole; ++band) {
            whole = takeText(text, pos, " ") && takeNumber(text, pos, result.counts[band]);
        }
        if (whole && takeText(text, pos, ": ") && takeNumber(text, pos, result.counts[0]) &&
            takeText(text, pos, " ")) {
            result.listName = list;
            return pos;
        }
    }
    return std::string_view::npos;
}

} // namespace

bool isCatalogueList(std::string_view listName) {
    for (const std::string& list : catalogueListNames()) {
        if (list == listName) {
            return true;
        }
    }
    return false;
}

ResultLine copyOf(const ResultView& view) {
    return {std::string(view.name), view.storedRaw, view.storedAdjusted, std::string(view.listName),
            view.counts};
}

bool parseSingleLine(std::string_view line, ResultView& result) {
    if (parseSingle(line, result) != nullptr) {
        return false;
    }
    // Results joined on one line need a ": " in the name and a list of the catalogue.
    return result.name.find(": ") == std::string_view::npos || !isCatalogueList(result.listName);
}

LineParse parseLine(std::string_view line) {
    ResultView view;
    if (const char* error = parseSingle(line, view)) {
        return {{}, error};
    }
    ResultLine last = copyOf(view);
    if (!isCatalogueList(last.listName)) {
        return {{std::move(last)}, {}};
    }
    // A result appended to a line that had no line end: the name then holds whole results,
    // each ending in ": <control count> ". They are taken apart in one pass from the left, and
    // only where each part names a list of the catalogue.
    const std::string_view name = last.name;
    LineParse parse;
    std::size_t partStart = 0;
    for (std::size_t at = name.find(": "); at != std::string_view::npos;) {
        ResultLine part;
        const std::size_t end = matchTail(name, at, part);
        if (end == std::string_view::npos) {
            at = name.find(": ", at + 1);
            continue;
        }
        part.name = std::string(name.substr(partStart, at - partStart));
        parse.results.push_back(std::move(part));
        partStart = end;
        at = name.find(": ", end);
    }
    if (!parse.results.empty()) {
        last.name.erase(0, partStart);
    }
    parse.results.push_back(std::move(last));
    return parse;
}

} // namespace quorvel::report
