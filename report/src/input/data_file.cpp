// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/data_file.h"

#include "model/labels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quorvel::report {

namespace {

// Turns the bytes of a data file into records and diagnostics, passed to a sink as lines complete.
// The splitter calls line() from feed and finish; line() settles the encoding, parses the text and
// passes each result to deliver(), which fills the one reused record and hands it on. The
// encoding, the line number and the cache of list names carry over from line to line, so pieces
// must be fed in file order and finish called last. readDataFile does the same for bytes in
// memory, with the encoding checked first.
constexpr std::size_t quotedLength = 60;

std::string inQuotes(std::string_view displayText) {
    std::string quoted(1, '"');
    quoted += shortened(displayText, quotedLength);
    quoted += '"';
    return quoted;
}

bool blank(std::string_view line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The start of a line, for a message, cut where no UTF-8 character is cut in two.
std::string_view head(std::string_view bytes) {
    // A UTF-8 character takes at most four bytes, so 240 bytes hold at least the 60 characters a
    // message quotes.
    std::size_t n = std::min(bytes.size(), 4 * quotedLength);
    // A byte of the form 10xxxxxx continues a character. With a two-byte character at 239 and 240,
    // the cut moves from 240 to 239 and leaves it out whole. The size test keeps bytes[n] in range
    // when the line fits uncut.
    while (n > 0 && n < bytes.size() && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) {
        --n;
    }
    return bytes.substr(0, n);
}

// Eight bytes at a time: a line is mostly ASCII, and this test runs on every line.
bool asciiOnly(std::string_view bytes) {
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        // Copied, as the text may start at an address not aligned for a 64-bit read. Byte order
        // does not matter, since the mask is the same in every byte.
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if ((word & highBits) != 0) {
            return false;
        }
    }
    for (; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

class Collect : public RecordSink {
public:
    explicit Collect(DataFile& data) : data_(data) {}
    void record(const Record& record) override { data_.records.push_back(record); }
    void diagnostic(const Diagnostic& diagnostic) override {
        data_.diagnostics.push_back(diagnostic);
    }

private:
    DataFile& data_;
};

} // namespace

DataFileReader::DataFileReader(std::string file, RecordSink& sink, ReadOptions options,
                               Encoding encoding)
    : file_(std::move(file)), sink_(sink), options_(options), encoding_(encoding),
      splitter_(options.maxLineLength) {
    record_.file = file_;
}

void DataFileReader::feed(std::string_view bytes) {
    splitter_.feed(bytes, [this](std::string_view text, bool tooLong) { line(text, tooLong); });
}

void DataFileReader::finish() {
    splitter_.finish([this](std::string_view text, bool tooLong) { line(text, tooLong); });
}

void DataFileReader::diagnose(Diagnostic::Kind kind, std::string message, std::string_view bytes,
                              Encoding encoding, std::string reason) {
    Diagnostic d{kind, file_, lineNumber_, std::move(message), {}, std::move(reason)};
    d.excerpt = displayText(head(bytes), encoding);
    sink_.diagnostic(d);
}

Encoding DataFileReader::encodingOf(std::string_view bytes, bool ascii) const {
    // An ASCII line gets Windows-1252 without the validity test, since its text is the same in
    // both encodings. The answer for such a line says nothing about the file.
    return encoding_ != Encoding::windows1252 && !ascii && isValidUtf8(bytes)
               ? Encoding::utf8
               : Encoding::windows1252;
}

const DataFileReader::KnownList& DataFileReader::listOf(std::string_view bytes, Encoding encoding) {
    const auto matches = [&](const KnownList& known) {
        return known.encoding == encoding && known.bytes == bytes;
    };
    // Names that collide share a slot and only cost a search. "abc" gives 3 * 7 + 99 * 3 + 98 =
    // 416, and 416 % 64 = 32. An empty name has no last byte to read and takes slot 0.
    const std::size_t hash =
        bytes.empty() ? 0
                      : (bytes.size() * 7 + static_cast<unsigned char>(bytes.back()) * 3 +
                         static_cast<unsigned char>(bytes[bytes.size() / 2])) %
                            firstLook_.size();
    // The slot may hold another name's place, or that of an entry replaced since, so the entry is
    // compared before use.
    if (const std::size_t place = firstLook_[hash]; place != 0 && matches(knownLists_[place - 1])) {
        return knownLists_[place - 1];
    }
    auto found = std::find_if(knownLists_.begin(), knownLists_.end(), matches);
    if (found == knownLists_.end()) {
        KnownList list{std::string(bytes), encoding, displayText(bytes, encoding), {}};
        list.language = languageOf(list.shown);
        if (knownLists_.size() < maxKnownLists) {
            knownLists_.push_back(std::move(list));
            found = knownLists_.end() - 1;
        } else {
            // With 16 entries held, the index goes round from 0 to 15, the order they were added
            // in. A reference returned earlier may now show another list, so it must be used
            // before the next call.
            found = knownLists_.begin() + std::ptrdiff_t(nextReplaced_);
            *found = std::move(list);
            nextReplaced_ = (nextReplaced_ + 1) % maxKnownLists;
        }
    }
    firstLook_[hash] = static_cast<std::uint8_t>(found - knownLists_.begin() + 1);
    return *found;
}

void DataFileReader::line(std::string_view bytes, bool tooLong) {
    ++lineNumber_;
    if (lineNumber_ == 1 && bytes.starts_with(utf8ByteOrderMark)) {
        bytes.remove_prefix(utf8ByteOrderMark.size());
        encoding_ = Encoding::utf8;
    }
    if (tooLong) {
        // The encoding is judged from the start alone, which head() cuts between characters; half
        // a character would make valid UTF-8 fail the test.
        const std::string_view start = head(bytes);
        const Encoding encoding = encodingOf(start, asciiOnly(start));
        std::string reason =
            "skipped, longer than " + std::to_string(options_.maxLineLength) + " bytes";
        diagnose(Diagnostic::Kind::Skipped, reason + ": " + inQuotes(displayText(start, encoding)),
                 start, encoding, reason);
        return;
    }
    const bool ascii = asciiOnly(bytes);
    const Encoding encoding = encodingOf(bytes, ascii);
    // ASCII lines are left out, or the Windows-1252 that encodingOf returns for them would settle
    // an unknown encoding too early or raise a false warning in a UTF-8 file.
    if (!ascii) {
        if (encoding_ == Encoding::unknown) {
            encoding_ = encoding;
        } else if (encoding_ == Encoding::utf8 && encoding != Encoding::utf8) {
            diagnose(Diagnostic::Kind::Warning,
                     "not valid UTF-8 unlike the rest of the file, read as Windows-1252", bytes,
                     encoding);
        }
    }

    if (blank(bytes)) {
        return;
    }
    record_.line = lineNumber_;
    // The quick way, with views into the line and no copies. False means no result or perhaps
    // several joined, and parseLine below tells which.
    if (ResultView single; parseSingleLine(bytes, single)) {
        deliver(single, encoding, false);
        return;
    }
    LineParse parse = parseLine(bytes);
    if (!parse.ok()) {
        std::string reason = "skipped, not a result (" + parse.error + ")";
        diagnose(Diagnostic::Kind::Skipped,
                 reason + ": " + inQuotes(displayText(head(bytes), encoding)), bytes, encoding,
                 reason);
        return;
    }
    if (parse.joined()) {
        diagnose(Diagnostic::Kind::Joined,
                 std::to_string(parse.results.size()) +
                     " results joined on one line (a line end was missing after " +
                     inQuotes(displayText(trimBlanks(parse.results.front().name), encoding)) +
                     "); each is read and flagged for checking",
                 bytes, encoding);
    }
    for (const ResultLine& result : parse.results) {
        deliver(
            {result.name, result.storedRaw, result.storedAdjusted, result.listName, result.counts},
            encoding, parse.joined());
    }
}

void DataFileReader::deliver(const ResultView& result, Encoding encoding, bool joined) {
    // The name is appended, so the one left from the result before must go first.
    record_.result.name.clear();
    appendDisplayText(record_.result.name, trimBlanks(result.name), encoding);
    const KnownList& list = listOf(trimBlanks(result.listName), encoding);
    record_.result.listName = list.shown;
    record_.language = list.language;
    record_.result.storedRaw = result.storedRaw;
    record_.result.storedAdjusted = result.storedAdjusted;
    record_.result.counts = result.counts;
    record_.deriveFromCounts(options_.maxFalseAlarms, joined);
    sink_.record(record_);
}

DataFile readDataFile(std::string_view bytes, std::string_view fileName, int maxFalseAlarms) {
    Utf8Check check;
    check.feed(bytes.starts_with(utf8ByteOrderMark) ? bytes.substr(utf8ByteOrderMark.size())
                                                    : bytes);
    DataFile data;
    Collect collect(data);
    DataFileReader reader(std::string(fileName), collect, {.maxFalseAlarms = maxFalseAlarms},
                          check.encoding());
    reader.feed(bytes);
    reader.finish();
    return data;
}

} // namespace quorvel::report
