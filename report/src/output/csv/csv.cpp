// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/csv/csv.h"

#include "model/labels.h"
#include "stats/measures.h"
#include "text/encoding.h"
#include "text/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace quorvel::report {

namespace {

bool startsLikeAFormula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Formatted decimals, remembered: a table holds the same few thousand values again and again
// (the indices depend only on the hits and the false alarms), and formatting a double is the
// dearest part of a row.
class DecimalCache {
public:
    void append(std::string& out, double value, int decimals, char decimalMark) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        const std::uint64_t key = bits ^ (static_cast<std::uint64_t>(decimals) << 1);
        Entry& entry = entries_[(key * 0x9E3779B97F4A7C15ULL) >> (64 - slotBits)];
        if (!entry.used || entry.bits != bits || entry.decimals != decimals ||
            entry.decimalMark != decimalMark) {
            const std::string text = formatFixed(value, decimals, decimalMark);
            entry = {bits, decimals, decimalMark, true, static_cast<std::uint8_t>(text.size()), {}};
            std::memcpy(entry.text.data(), text.data(), std::min(text.size(), entry.text.size()));
            if (text.size() > entry.text.size()) {
                entry.used = false;
                out += text;
                return;
            }
        }
        out.append(entry.text.data(), entry.length);
    }

private:
    static constexpr int slotBits = 15;
    struct Entry {
        std::uint64_t bits = 0;
        int decimals = 0;
        char decimalMark = '.';
        bool used = false;
        std::uint8_t length = 0;
        std::array<char, 32> text{};
    };
    std::array<Entry, std::size_t{1} << slotBits> entries_{};
};

DecimalCache& decimalCache() {
    static thread_local DecimalCache cache;
    return cache;
}

class Row {
public:
    Row(std::string& line, const CsvOptions& options, DecimalCache& cache)
        : line_(line), options_(options), cache_(cache) {}

    void text(std::string_view value) {
        separate();
        appendCsvField(line_, value, options_.delimiter);
    }
    // Text that came from a data file, never a formula.
    void typed(std::string_view value) {
        if (startsLikeAFormula(value)) {
            text(spreadsheetText(value));
        } else {
            text(value);
        }
    }
    void number(long long value) {
        separate();
        std::array<char, 24> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        line_.append(digits.data(), end);
    }
    void fixed(const std::optional<double>& value, int decimals) {
        separate();
        if (value) {
            cache_.append(line_, *value, decimals, options_.decimalMark);
        }
    }
    void flag(bool value) { text(value ? "1" : "0"); }
    void end() { line_ += "\r\n"; }

private:
    void separate() {
        if (!first_) {
            line_ += options_.delimiter;
        }
        first_ = false;
    }

    std::string& line_;
    const CsvOptions& options_;
    DecimalCache& cache_;
    bool first_ = true;
};

struct Column {
    std::string_view name;
    void (*write)(Row&, const Record&);
};

// A column of the indices, empty when the result has none.
template <class Value> constexpr auto indexColumn(Value) {
    return [](Row& row, const Record& r) {
        if (r.indices) {
            Value{}(row, *r.indices);
        } else {
            row.text("");
        }
    };
}

// A column of the yes/no indices and the interval, empty where a count is out of range.
template <class Value> constexpr auto extraColumn(Value) {
    return [](Row& row, const Record& r) { Value{}(row, r.extra); };
}

bool invalid(const Flags& flags) {
    return standing({.allYes = flags.allYes,
                     .allNo = flags.allNo,
                     .manyFalseAlarms = flags.manyFalseAlarms,
                     .countOutOfRange = flags.countOutOfRange}) == Standing::Invalid;
}

// The columns in order: each header with how its field is written.
constexpr std::array columns = {
    Column{"file", [](Row& row, const Record& r) { row.typed(r.file); }},
    Column{"line", [](Row& row, const Record& r) { row.number(r.line); }},
    Column{"name", [](Row& row, const Record& r) { row.typed(r.result.name); }},
    Column{"list", [](Row& row, const Record& r) { row.typed(r.result.listName); }},
    Column{"language", [](Row& row, const Record& r) { row.typed(r.language); }},
    Column{"t1", [](Row& row, const Record& r) { row.number(r.result.counts[1]); }},
    Column{"t2", [](Row& row, const Record& r) { row.number(r.result.counts[2]); }},
    Column{"t3", [](Row& row, const Record& r) { row.number(r.result.counts[3]); }},
    Column{"t4", [](Row& row, const Record& r) { row.number(r.result.counts[4]); }},
    Column{"t5", [](Row& row, const Record& r) { row.number(r.result.counts[5]); }},
    Column{"t0", [](Row& row, const Record& r) { row.number(r.result.counts[0]); }},
    Column{"raw_stored", [](Row& row, const Record& r) { row.number(r.result.storedRaw); }},
    Column{"raw", [](Row& row, const Record& r) { row.number(r.recomputed.raw); }},
    Column{"adjusted_stored",
           [](Row& row, const Record& r) { row.number(r.result.storedAdjusted); }},
    Column{"adjusted", [](Row& row, const Record& r) { row.number(r.recomputed.adjusted); }},
    Column{"hits", indexColumn([](Row& row, const Indices& ix) { row.number(ix.hits); })},
    Column{"false_alarms",
           indexColumn([](Row& row, const Indices& ix) { row.number(ix.falseAlarms); })},
    Column{"h", indexColumn([](Row& row, const Indices& ix) { row.fixed(ix.h, 2); })},
    Column{"f", indexColumn([](Row& row, const Indices& ix) { row.fixed(ix.f, 2); })},
    Column{"h_minus_f", indexColumn([](Row& row, const Indices& ix) { row.fixed(ix.hMinusF, 2); })},
    Column{"cfg", indexColumn([](Row& row, const Indices& ix) { row.fixed(ix.cfg, 4); })},
    Column{"a_prime", indexColumn([](Row& row, const Indices& ix) { row.fixed(ix.aPrime, 4); })},
    Column{"d_prime", indexColumn([](Row& row, const Indices& ix) { row.fixed(ix.dPrime, 4); })},
    Column{"vocabulary",
           indexColumn([](Row& row, const Indices& ix) { row.number(ix.vocabulary); })},
    Column{"vocabulary_low", extraColumn([](Row& row, const ExtraIndices& x) {
               row.fixed(x.interval ? std::optional(x.interval->words.low) : std::nullopt, 0);
           })},
    Column{"vocabulary_high", extraColumn([](Row& row, const ExtraIndices& x) {
               row.fixed(x.interval ? std::optional(x.interval->words.high) : std::nullopt, 0);
           })},
    Column{"i_sdt", extraColumn([](Row& row, const ExtraIndices& x) { row.fixed(x.isdt, 4); })},
    Column{"delta_m", extraColumn([](Row& row, const ExtraIndices& x) { row.fixed(x.deltaM, 4); })},
    Column{"percent_correct",
           extraColumn([](Row& row, const ExtraIndices& x) { row.fixed(x.percentCorrect, 4); })},
    Column{"all_yes", [](Row& row, const Record& r) { row.flag(r.flags.allYes); }},
    Column{"all_no", [](Row& row, const Record& r) { row.flag(r.flags.allNo); }},
    Column{"many_false_alarms",
           [](Row& row, const Record& r) { row.flag(r.flags.manyFalseAlarms); }},
    Column{"scores_differ", [](Row& row, const Record& r) { row.flag(r.flags.scoresDiffer); }},
    Column{"count_out_of_range",
           [](Row& row, const Record& r) { row.flag(r.flags.countOutOfRange); }},
    Column{"joined", [](Row& row, const Record& r) { row.flag(r.flags.joined); }},
    Column{"invalid", [](Row& row, const Record& r) { row.flag(invalid(r.flags)); }},
};

} // namespace

void appendCsvField(std::string& out, std::string_view text, char delimiter) {
    const bool quote = std::any_of(text.begin(), text.end(), [delimiter](char c) {
        return c == delimiter || c == '"' || c == '\r' || c == '\n';
    });
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
}

std::string csvField(std::string_view text, char delimiter) {
    std::string out;
    appendCsvField(out, text, delimiter);
    return out;
}

std::string spreadsheetText(std::string_view text) {
    return startsLikeAFormula(text) ? "'" + std::string(text) : std::string(text);
}

void appendCsvHeader(std::string& out, const CsvOptions& options) {
    if (options.byteOrderMark) {
        out += utf8ByteOrderMark;
    }
    Row row(out, options, decimalCache());
    for (const Column& column : columns) {
        row.text(column.name);
    }
    row.end();
}

void appendCsvRow(std::string& out, const Record& record, const CsvOptions& options) {
    Row row(out, options, decimalCache());
    for (const Column& column : columns) {
        column.write(row, record);
    }
    row.end();
}

std::string toCsv(std::span<const Record> records, const CsvOptions& options) {
    std::string out;
    appendCsvHeader(out, options);
    for (const Record& r : records) {
        appendCsvRow(out, r, options);
    }
    return out;
}

} // namespace quorvel::report
