#include "quorvel/report/result_line.h"

#include <charconv>
#include <optional>

namespace quorvel::report {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<int> toNumber(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// Takes the decimal number at the end of text off it.
std::optional<int> takeNumberFromEnd(std::string_view& text) {
    std::size_t start = text.size();
    while (start > 0 && isDigit(text[start - 1])) {
        --start;
    }
    const auto number = toNumber(text.substr(start));
    if (number) {
        text.remove_suffix(text.size() - start);
    }
    return number;
}

// Takes the decimal number at the start of text off it.
std::optional<int> takeNumberFromStart(std::string_view& text) {
    std::size_t end = 0;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    const auto number = toNumber(text.substr(0, end));
    if (number) {
        text.remove_prefix(end);
    }
    return number;
}

bool takeSuffix(std::string_view& text, std::string_view suffix) {
    if (!text.ends_with(suffix)) {
        return false;
    }
    text.remove_suffix(suffix.size());
    return true;
}

bool takePrefix(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) {
        return false;
    }
    text.remove_prefix(prefix.size());
    return true;
}

struct Single {
    std::optional<ResultLine> result;
    std::string error;
};

// "name: raw: adjusted: list": the scores are the rightmost ": <number>: <number>: " in text.
bool splitNameScoresList(std::string_view text, ResultLine& result) {
    for (std::size_t at = text.rfind(": "); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : text.rfind(": ", at - 1)) {
        std::string_view rest = text.substr(at + 2);
        const auto raw = takeNumberFromStart(rest);
        if (!raw || !takePrefix(rest, ": ")) {
            continue;
        }
        const auto adjusted = takeNumberFromStart(rest);
        if (!adjusted || !takePrefix(rest, ": ")) {
            continue;
        }
        result.name = std::string(text.substr(0, at));
        result.storedRaw = *raw;
        result.storedAdjusted = *adjusted;
        result.listName = std::string(rest);
        return true;
    }
    return false;
}

Single parseSingle(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return {std::nullopt, "empty line"};
    }
    ResultLine result;
    const auto controls = takeNumberFromEnd(text);
    if (!controls || !takeSuffix(text, ": ")) {
        return {std::nullopt, "does not end in \": <control count>\""};
    }
    result.counts[0] = *controls;
    for (int band = 5; band >= 1; --band) {
        const auto count = takeNumberFromEnd(text);
        if (!count || !takeSuffix(text, " ")) {
            return {std::nullopt, "no five band counts before \": <control count>\""};
        }
        result.counts[band] = *count;
    }
    if (!splitNameScoresList(text, result)) {
        return {std::nullopt, "no \": <raw>: <adjusted>: \" before the list name"};
    }
    return {std::move(result), {}};
}

} // namespace

LineParse parseLine(std::string_view line) {
    Single last = parseSingle(line);
    if (!last.result) {
        return {{}, std::move(last.error)};
    }
    // A result appended to a line without a line end: the name then starts with a whole
    // result, which ends in ": <control count> ". Take the rightmost such split.
    const std::string& name = last.result->name;
    for (std::size_t blank = name.rfind(' '); blank != std::string::npos && blank > 0;
         blank = name.rfind(' ', blank - 1)) {
        if (!isDigit(name[blank - 1])) {
            continue;
        }
        const std::string_view head = std::string_view(name).substr(0, blank + 1);
        LineParse earlier = parseLine(head);
        if (!earlier.ok()) {
            continue;
        }
        ResultLine later = std::move(*last.result);
        later.name.erase(0, blank + 1);
        earlier.results.push_back(std::move(later));
        return earlier;
    }
    return {{std::move(*last.result)}, {}};
}

} // namespace quorvel::report
