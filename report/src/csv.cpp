#include "quorvel/report/csv.h"

#include "quorvel/report/encoding.h"
#include "quorvel/report/format.h"

#include <array>

namespace quorvel::report {

namespace {

constexpr std::array<std::string_view, 29> header = {
    "file",
    "line",
    "name",
    "list",
    "t1",
    "t2",
    "t3",
    "t4",
    "t5",
    "t0",
    "raw_stored",
    "raw",
    "adjusted_stored",
    "adjusted",
    "hits",
    "false_alarms",
    "h",
    "f",
    "h_minus_f",
    "cfg",
    "a_prime",
    "d_prime",
    "vocabulary",
    "all_yes",
    "all_no",
    "many_false_alarms",
    "scores_differ",
    "count_out_of_range",
    "joined",
};

class Row {
public:
    explicit Row(const CsvOptions& options) : options_(options) {}

    void text(std::string_view value) {
        separate();
        line_ += csvField(value, options_.delimiter);
    }
    // Text that came from a data file, never a formula.
    void typed(std::string_view value) { text(spreadsheetText(value)); }
    void number(long long value) { text(std::to_string(value)); }
    void fixed(const std::optional<double>& value, int decimals) {
        text(formatFixed(value, decimals, options_.decimalMark));
    }
    void flag(bool value) { text(value ? "1" : "0"); }
    [[nodiscard]] std::string finish() { return std::move(line_) + "\r\n"; }

private:
    void separate() {
        if (!first_) {
            line_ += options_.delimiter;
        }
        first_ = false;
    }

    const CsvOptions& options_;
    std::string line_;
    bool first_ = true;
};

} // namespace

std::string csvField(std::string_view text, char delimiter) {
    if (text.find_first_of(std::string{delimiter, '"', '\r', '\n'}) == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

std::string spreadsheetText(std::string_view text) {
    if (!text.empty() &&
        std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
        return "'" + std::string(text);
    }
    return std::string(text);
}

std::string toCsv(std::span<const Record> records, const CsvOptions& options) {
    std::string out;
    if (options.byteOrderMark) {
        out += utf8ByteOrderMark;
    }
    Row head(options);
    for (const std::string_view name : header) {
        head.text(name);
    }
    out += head.finish();

    for (const Record& r : records) {
        Row row(options);
        row.typed(r.file);
        row.number(r.line);
        row.typed(r.result.name);
        row.typed(r.result.listName);
        for (int band = 1; band <= 5; ++band) {
            row.number(r.result.counts[band]);
        }
        row.number(r.result.counts[0]);
        row.number(r.result.storedRaw);
        row.number(r.recomputed.raw);
        row.number(r.result.storedAdjusted);
        row.number(r.recomputed.adjusted);
        if (r.indices) {
            const Indices& ix = *r.indices;
            row.number(ix.hits);
            row.number(ix.falseAlarms);
            row.fixed(ix.h, 2);
            row.fixed(ix.f, 2);
            row.fixed(ix.hMinusF, 2);
            row.fixed(ix.cfg, 4);
            row.fixed(ix.aPrime, 4);
            row.fixed(ix.dPrime, 4);
            row.number(ix.vocabulary);
        } else {
            for (int i = 0; i < 9; ++i) {
                row.text("");
            }
        }
        row.flag(r.flags.allYes);
        row.flag(r.flags.allNo);
        row.flag(r.flags.manyFalseAlarms);
        row.flag(r.flags.scoresDiffer);
        row.flag(r.flags.countOutOfRange);
        row.flag(r.flags.joined);
        out += row.finish();
    }
    return out;
}

} // namespace quorvel::report
