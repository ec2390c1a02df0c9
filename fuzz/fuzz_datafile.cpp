// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a data file to the report's reader, whole and in pieces whose sizes
// come from the input, through the CSV table. The two readings must agree, every line must be
// accounted for, and no record may carry a control character into an output.
#include "input/data_file.h"
#include "output/csv/csv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

class Collect : public quorvel::report::RecordSink {
public:
    void record(const quorvel::report::Record& r) override {
        for (const std::string& text : {r.result.name, r.result.listName}) {
            for (const char c : text) {
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20 || byte == 0x7F) {
                    std::abort();
                }
            }
        }
        row.appendRow(r, {});
        csv += row.text();
        row.clear();
        ++records;
    }
    void diagnostic(const quorvel::report::Diagnostic& d) override {
        ++diagnostics;
        csv += d.message;
    }
    quorvel::report::CsvBlock row{4096};
    std::string csv;
    long long records = 0;
    long long diagnostics = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A small line limit, so that overlong lines are met as well.
    const quorvel::report::ReadOptions options{.maxFalseAlarms = 5, .maxLineLength = 4096};
    Collect whole;
    quorvel::report::DataFileReader wholeReader("f", whole, options);
    wholeReader.feed(bytes);
    wholeReader.finish();

    Collect pieces;
    quorvel::report::DataFileReader pieceReader("f", pieces, options);
    const std::size_t step = size > 0 ? 1 + data[0] % 17 : 1;
    for (std::size_t at = 0; at < size; at += step) {
        pieceReader.feed(bytes.substr(at, step));
    }
    pieceReader.finish();

    if (whole.records != pieces.records || whole.diagnostics != pieces.diagnostics ||
        whole.csv != pieces.csv || wholeReader.linesRead() != pieceReader.linesRead()) {
        std::abort();
    }
    if (whole.records + whole.diagnostics > 0 && wholeReader.linesRead() == 0) {
        std::abort();
    }
    return 0;
}
