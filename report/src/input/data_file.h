// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "input/result_line.h"
#include "model/record.h"
#include "quorvel/lines.h"
#include "stats/indices.h"
#include "text/encoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::report {

// A line longer than this is skipped; it is no result the test program writes.
inline constexpr std::size_t defaultMaxLineLength = 1024 * 1024;

struct ReadOptions {
    int maxFalseAlarms = defaultMaxFalseAlarms;
    std::size_t maxLineLength = defaultMaxLineLength;
};

// Where the reader hands what it reads, as it goes.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    // The record is valid during the call only.
    virtual void record(const Record& record) = 0;
    virtual void diagnostic(const Diagnostic& diagnostic) = 0;
};

// Reads one data file in one pass, in pieces of any size (a file read in blocks, a pipe), and
// hands each result and each remark on as soon as its line is complete; memory stays bounded
// by the longest line allowed. Lines end with CR LF, LF or CR; empty lines are passed over.
//
// Encoding: a file that starts with a UTF-8 byte order mark is UTF-8. Otherwise the encoding
// given is used when known (a whole file checked beforehand with Utf8Check); when it is not
// (a stream), the first line with a byte above 0x7F decides: UTF-8 when it is valid UTF-8,
// Windows-1252 otherwise. A line of a UTF-8 file that is not valid UTF-8 is read as
// Windows-1252, with a warning.
class DataFileReader {
public:
    DataFileReader(std::string file, RecordSink& sink, ReadOptions options = {},
                   Encoding encoding = Encoding::unknown);

    void feed(std::string_view bytes);
    // The end of the file: reads a last line that has no line end.
    void finish();

    [[nodiscard]] Encoding encoding() const { return encoding_; }
    // Lines met so far, empty ones and skipped ones included.
    [[nodiscard]] long long linesRead() const { return lineNumber_; }

private:
    void line(std::string_view bytes, bool tooLong);
    void deliver(const ResultView& result, Encoding encoding, bool joined);
    // How one line's texts are read; `ascii`: whether its bytes are all below 0x80.
    [[nodiscard]] Encoding encodingOf(std::string_view bytes, bool ascii) const;
    void diagnose(Diagnostic::Kind kind, std::string message, std::string_view bytes,
                  Encoding encoding, std::string reason = {});

    std::string file_;
    RecordSink& sink_;
    ReadOptions options_;
    Encoding encoding_;
    LineSplitter splitter_;
    long long lineNumber_ = 0;
    Record record_; // reused for every result

    // The few list names of a file, as read and as shown, with their language: a class file
    // names the same lists again and again.
    struct KnownList {
        std::string bytes;
        Encoding encoding;
        std::string shown;
        std::string language;
    };
    static constexpr std::size_t maxKnownLists = 16;
    std::vector<KnownList> knownLists_; // up to maxKnownLists, the oldest replaced first
    std::size_t nextReplaced_ = 0;
    // Where to look first for a list name: the place in knownLists_ (+1; 0 for none) of the last
    // name seen with the same hash.
    std::array<std::uint8_t, 64> firstLook_{};
    [[nodiscard]] const KnownList& listOf(std::string_view bytes, Encoding encoding);
};

// A whole data file in memory, its encoding checked first.
struct DataFile {
    std::vector<Record> records;
    std::vector<Diagnostic> diagnostics;
};

[[nodiscard]] DataFile readDataFile(std::string_view bytes, std::string_view fileName,
                                    int maxFalseAlarms = defaultMaxFalseAlarms);

} // namespace quorvel::report
