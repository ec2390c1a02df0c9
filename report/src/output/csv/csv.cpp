// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/csv/csv.h"

#include "model/labels.h"
#include "stats/measures.h"
#include "text/encoding.h"
#include "text/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quorvel::report {

namespace {

bool startsLikeAFormula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Formatted decimals, remembered: a table holds the same few thousand values again and again
// (the indices depend only on the hits and the false alarms), and formatting a double is the
// dearest part of a row. Whole numbers (the vocabulary interval), which seldom repeat, are
// written directly and kept out of the cache.
class DecimalCache {
public:
    void append(std::string& out, double value, int decimals, char decimalMark) {
        if (decimals == 0 && std::abs(value) < 1e15) {
            appendWhole(out, value);
            return;
        }
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        const std::uint64_t key = bits ^ (static_cast<std::uint64_t>(decimals) << 1);
        Entry& entry = entries_[(key * 0x9E3779B97F4A7C15ULL) >> (64 - slotBits)];
        if (entry.length == 0 || entry.bits != bits || entry.decimals != decimals ||
            entry.decimalMark != decimalMark) {
            const std::string text = formatFixed(value, decimals, decimalMark);
            if (text.empty() || text.size() > entry.text.size()) {
                out += text;
                return;
            }
            entry = {bits,
                     static_cast<std::int8_t>(decimals),
                     decimalMark,
                     static_cast<std::uint8_t>(text.size()),
                     {}};
            std::memcpy(entry.text.data(), text.data(), text.size());
        }
        out.append(entry.text.data(), entry.length);
    }

private:
    // The value rounded as formatFixed(value, 0) rounds it: to the nearest whole number, a tie
    // to the even one, and without a sign when it rounds to zero.
    static void appendWhole(std::string& out, double value) {
        const auto whole = static_cast<long long>(std::nearbyint(value));
        std::array<char, 24> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), whole).ptr;
        out.append(digits.data(), end);
    }

    static constexpr int slotBits = 15;
    struct Entry {
        std::uint64_t bits = 0;
        std::int8_t decimals = 0;
        char decimalMark = '.';
        std::uint8_t length = 0; // 0: empty
        std::array<char, 21> text{};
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
        if (value >= 0 && value < 10) { // the counts, mostly
            line_ += static_cast<char>('0' + value);
            return;
        }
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
    // Fields already written out, delimiters between them included.
    void fields(std::string_view text) {
        separate();
        line_ += text;
    }
    void flag(bool value) {
        separate();
        line_ += value ? '1' : '0';
    }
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
    // Whether the field depends on the hits and the false alarms alone, where the result has
    // indices (the rates and the indices of them).
    bool ofRates = false;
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
    Column{"hits", indexColumn([](Row& row, const Indices& ix) { row.number(ix.hits); }), true},
    Column{"false_alarms",
           indexColumn([](Row& row, const Indices& ix) { row.number(ix.falseAlarms); }), true},
    Column{"h", indexColumn([](Row& row, const Indices& ix) { row.fixed(ix.h, 2); }), true},
    Column{"f", indexColumn([](Row& row, const Indices& ix) { row.fixed(ix.f, 2); }), true},
    Column{"h_minus_f", indexColumn([](Row& row, const Indices& ix) { row.fixed(ix.hMinusF, 2); }),
           true},
    Column{"cfg", indexColumn([](Row& row, const Indices& ix) { row.fixed(ix.cfg, 4); }), true},
    Column{"a_prime", indexColumn([](Row& row, const Indices& ix) { row.fixed(ix.aPrime, 4); }),
           true},
    Column{"d_prime", indexColumn([](Row& row, const Indices& ix) { row.fixed(ix.dPrime, 4); }),
           true},
    Column{"vocabulary",
           indexColumn([](Row& row, const Indices& ix) { row.number(ix.vocabulary); })},
    Column{"vocabulary_low", extraColumn([](Row& row, const ExtraIndices& x) {
               row.fixed(x.interval ? std::optional(x.interval->words.low) : std::nullopt, 0);
           })},
    Column{"vocabulary_high", extraColumn([](Row& row, const ExtraIndices& x) {
               row.fixed(x.interval ? std::optional(x.interval->words.high) : std::nullopt, 0);
           })},
    Column{"i_sdt", extraColumn([](Row& row, const ExtraIndices& x) { row.fixed(x.isdt, 4); }),
           true},
    Column{"delta_m", extraColumn([](Row& row, const ExtraIndices& x) { row.fixed(x.deltaM, 4); }),
           true},
    Column{"percent_correct",
           extraColumn([](Row& row, const ExtraIndices& x) { row.fixed(x.percentCorrect, 4); }),
           true},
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

// The text of each run of columns that depend on the hits and the false alarms alone,
// remembered for each of the 101 x 21 pairs: most of a row's decimals, formatted once per pair
// instead of once per row.
class RatesCache {
public:
    static constexpr int pairs = (wordItems + 1) * (controlItems + 1);

    // The text of the run of columns that starts at `first`, made by `make` when not yet known.
    template <class Make>
    const std::string& text(std::size_t first, const Indices& ix, const CsvOptions& options,
                            Make make) {
        if (options.delimiter != delimiter_ || options.decimalMark != decimalMark_) {
            runs_ = {};
            delimiter_ = options.delimiter;
            decimalMark_ = options.decimalMark;
        }
        auto& run = runs_[first];
        if (run.empty()) {
            run.resize(pairs);
        }
        std::string& known = run[std::size_t(ix.hits * (controlItems + 1) + ix.falseAlarms)];
        if (known.empty()) {
            make(known);
        }
        return known;
    }

private:
    char delimiter_ = ',';
    char decimalMark_ = '.';
    std::array<std::vector<std::string>, columns.size()> runs_;
};

RatesCache& ratesCache() {
    static thread_local RatesCache cache;
    return cache;
}

// Whether the pair of a result's indices is one the cache holds.
bool cacheable(const std::optional<Indices>& ix) {
    return ix && ix->hits >= 0 && ix->hits <= wordItems && ix->falseAlarms >= 0 &&
           ix->falseAlarms <= controlItems;
}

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
    if (!startsLikeAFormula(text)) {
        return std::string(text);
    }
    std::string quoted(1, '\'');
    quoted += text;
    return quoted;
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
    const bool byPair = cacheable(record.indices);
    for (std::size_t c = 0; c < columns.size();) {
        if (!byPair || !columns[c].ofRates) {
            columns[c++].write(row, record);
            continue;
        }
        std::size_t end = c;
        while (end < columns.size() && columns[end].ofRates) {
            ++end;
        }
        row.fields(ratesCache().text(c, *record.indices, options, [&](std::string& text) {
            Row run(text, options, decimalCache());
            for (std::size_t k = c; k < end; ++k) {
                columns[k].write(run, record);
            }
        }));
        c = end;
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
