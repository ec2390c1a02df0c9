#include "quorvel/report/csv.h"

#include "quorvel/report/encoding.h"
#include "quorvel/report/format.h"

#include <array>

namespace quorvel::report {

namespace {

class Row {
public:
    Row(std::string& line, const CsvOptions& options) : line_(line), options_(options) {}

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

// The columns in order: each header with how its field is written.
constexpr std::array columns = {
    Column{"file", [](Row& row, const Record& r) { row.typed(r.file); }},
    Column{"line", [](Row& row, const Record& r) { row.number(r.line); }},
    Column{"name", [](Row& row, const Record& r) { row.typed(r.result.name); }},
    Column{"list", [](Row& row, const Record& r) { row.typed(r.result.listName); }},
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
    Column{"all_yes", [](Row& row, const Record& r) { row.flag(r.flags.allYes); }},
    Column{"all_no", [](Row& row, const Record& r) { row.flag(r.flags.allNo); }},
    Column{"many_false_alarms",
           [](Row& row, const Record& r) { row.flag(r.flags.manyFalseAlarms); }},
    Column{"scores_differ", [](Row& row, const Record& r) { row.flag(r.flags.scoresDiffer); }},
    Column{"count_out_of_range",
           [](Row& row, const Record& r) { row.flag(r.flags.countOutOfRange); }},
    Column{"joined", [](Row& row, const Record& r) { row.flag(r.flags.joined); }},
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

void appendCsvHeader(std::string& out, const CsvOptions& options) {
    if (options.byteOrderMark) {
        out += utf8ByteOrderMark;
    }
    Row row(out, options);
    for (const Column& column : columns) {
        row.text(column.name);
    }
    row.end();
}

void appendCsvRow(std::string& out, const Record& record, const CsvOptions& options) {
    Row row(out, options);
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
