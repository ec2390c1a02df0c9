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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel::report {

namespace {

bool startsLikeAFormula(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

constexpr std::array<std::string_view, 36> columnNames = {"file",
                                                          "line",
                                                          "name",
                                                          "list",
                                                          "language",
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
                                                          "vocabulary_low",
                                                          "vocabulary_high",
                                                          "i_sdt",
                                                          "delta_m",
                                                          "percent_correct",
                                                          "all_yes",
                                                          "all_no",
                                                          "many_false_alarms",
                                                          "scores_differ",
                                                          "count_out_of_range",
                                                          "joined",
                                                          "invalid"};

// A row is written straight into a buffer that has room for its longest form, and appended to
// the table in one piece: no function per column and no check of the string's room per byte.
// The room a field needs at most, apart from its texts: a number, a decimal or a flag.
constexpr std::size_t roomForField = 32;

// The bytes that make a field be quoted: the delimiter, the quote and the line ends.
class Specials {
public:
    explicit Specials(char delimiter) : delimiter_(delimiter) {
        for (const char c : {delimiter, '"', '\r', '\n'}) {
            table_[static_cast<unsigned char>(c)] = true;
        }
    }
    [[nodiscard]] char delimiter() const { return delimiter_; }
    [[nodiscard]] bool any(std::string_view text) const {
#if defined(__SSE2__)
        // Sixteen bytes at a time; a shorter text of four bytes or more as its first and last
        // halves, which may overlap.
        const char* const p = text.data();
        const std::size_t n = text.size();
        if (n >= 16) {
            int found = 0;
            for (std::size_t i = 0; i + 16 <= n; i += 16) {
                found |= matches(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
            }
            found |= matches(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16)));
            return found != 0;
        }
        if (n >= 8) {
            return matches(_mm_unpacklo_epi64(
                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + n - 8)))) != 0;
        }
        if (n >= 4) {
            std::uint32_t first = 0;
            std::uint32_t last = 0;
            std::memcpy(&first, p, sizeof first);
            std::memcpy(&last, p + n - 4, sizeof last);
            return matches(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(first)),
                                              _mm_cvtsi32_si128(static_cast<int>(last)))) != 0;
        }
#endif
        bool found = false;
        for (const char c : text) {
            found |= table_[static_cast<unsigned char>(c)];
        }
        return found;
    }

    // The seven flag columns, each behind a delimiter, and the row's end, for each of the 128
    // ways the flags can be set (bit k for the k-th flag).
    [[nodiscard]] std::string_view flagsAndEnd(unsigned bits) const {
        return {flagTexts_[bits].data(), flagTextLength};
    }

    static constexpr std::size_t flagColumns = 7;
    static constexpr std::size_t flagTextLength = 2 * flagColumns + 2;

private:
#if defined(__SSE2__)
    // A bit for each of the sixteen bytes that is one of the four. Bytes past a short text are
    // zero, which is none of them.
    [[nodiscard]] int matches(__m128i bytes) const {
        const __m128i a = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(delimiter_)),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
        const __m128i b = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        return _mm_movemask_epi8(_mm_or_si128(a, b));
    }
#endif

    char delimiter_;
    std::array<bool, 256> table_{};
    std::array<std::array<char, flagTextLength>, std::size_t(1) << flagColumns> flagTexts_ =
        [this] {
            std::array<std::array<char, flagTextLength>, std::size_t(1) << flagColumns> all{};
            for (std::size_t bits = 0; bits < all.size(); ++bits) {
                for (std::size_t k = 0; k < flagColumns; ++k) {
                    all[bits][2 * k] = delimiter_;
                    all[bits][2 * k + 1] = (bits >> k & 1U) != 0 ? '1' : '0';
                }
                all[bits][flagTextLength - 2] = '\r';
                all[bits][flagTextLength - 1] = '\n';
            }
            return all;
        }();
};

const Specials& specialsFor(char delimiter) {
    static thread_local Specials specials(',');
    if (specials.delimiter() != delimiter) {
        specials = Specials(delimiter);
    }
    return specials;
}

// "00" to "99", for writing two digits at a time.
constexpr std::array<char, 200> digitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[std::size_t(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[std::size_t(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

class RowWriter {
public:
    RowWriter(char* at, char delimiter) : at_(at), specials_(specialsFor(delimiter)) {}

    [[nodiscard]] char* end() const { return at_; }

    void separate() { *at_++ = specials_.delimiter(); }

    // Text that came from a data file: never a formula, quoted where it holds the delimiter, a
    // quote or a line end. Room: twice its length and three bytes.
    void typed(std::string_view text) {
        const bool formula = startsLikeAFormula(text);
        if (!specials_.any(text)) {
            if (formula) {
                *at_++ = '\'';
            }
            std::memcpy(at_, text.data(), text.size());
            at_ += text.size();
            return;
        }
        *at_++ = '"';
        if (formula) {
            *at_++ = '\'';
        }
        for (const char c : text) {
            *at_++ = c;
            if (c == '"') {
                *at_++ = '"';
            }
        }
        *at_++ = '"';
    }

    // The counts and scores, mostly under 10,000, are written two digits at a time.
    void number(long long value) {
        if (value < 0 || value >= 100000000) {
            at_ = std::to_chars(at_, at_ + 24, value).ptr;
            return;
        }
        const auto v = static_cast<unsigned>(value);
        if (v >= 10000) {
            upTo4Digits(v / 10000);
            pair(v / 100 % 100);
            pair(v % 100);
            return;
        }
        upTo4Digits(v);
    }

    // Rounded as formatFixed rounds it; nothing when it has no value.
    void fixed(const std::optional<double>& value, int decimals, char decimalMark) {
        if (!value) {
            return;
        }
        if (decimals == 0 && std::abs(*value) < 1e15) {
            number(static_cast<long long>(std::nearbyint(*value)));
            return;
        }
        const std::string text = formatFixed(*value, decimals, decimalMark);
        const std::size_t n = std::min(text.size(), roomForField);
        std::memcpy(at_, text.data(), n);
        at_ += n;
    }

    void bytes(std::string_view text) {
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }

    // The seven flags (bit k for the k-th column), each behind a delimiter, and the row's end.
    void flagsAndEnd(unsigned bits) {
        const std::string_view text = specials_.flagsAndEnd(bits);
        std::memcpy(at_, text.data(), Specials::flagTextLength);
        at_ += Specials::flagTextLength;
    }

    // The first `length` bytes of a buffer of N, copied whole: a copy of fixed size needs no
    // library call. Room: N bytes.
    template <std::size_t N> void prefix(const std::array<char, N>& buffer, std::size_t length) {
        std::memcpy(at_, buffer.data(), N);
        at_ += length;
    }

private:
    void upTo4Digits(unsigned v) {
        if (v < 10) {
            *at_++ = static_cast<char>('0' + v);
        } else if (v < 100) {
            pair(v);
        } else if (v < 1000) {
            *at_++ = static_cast<char>('0' + v / 100);
            pair(v % 100);
        } else {
            pair(v / 100);
            pair(v % 100);
        }
    }

    void pair(unsigned v) {
        std::memcpy(at_, &digitPairs[2 * v], 2);
        at_ += 2;
    }

    char* at_;
    const Specials& specials_;
};

// The columns from `hits` to `d_prime`, which depend on the hits and the false alarms alone.
void writeRates(RowWriter& row, const Indices& ix, char decimalMark) {
    row.number(ix.hits);
    row.separate();
    row.number(ix.falseAlarms);
    row.separate();
    row.fixed(ix.h, 2, decimalMark);
    row.separate();
    row.fixed(ix.f, 2, decimalMark);
    row.separate();
    row.fixed(ix.hMinusF, 2, decimalMark);
    row.separate();
    row.fixed(ix.cfg, 4, decimalMark);
    row.separate();
    row.fixed(ix.aPrime, 4, decimalMark);
    row.separate();
    row.fixed(ix.dPrime, 4, decimalMark);
}

// The columns from `i_sdt` to `percent_correct`, which depend on them alone too.
void writeYesNo(RowWriter& row, const ExtraIndices& x, char decimalMark) {
    row.fixed(x.isdt, 4, decimalMark);
    row.separate();
    row.fixed(x.deltaM, 4, decimalMark);
    row.separate();
    row.fixed(x.percentCorrect, 4, decimalMark);
}

constexpr std::size_t ratesFields = 8;
constexpr std::size_t yesNoFields = 3;

// The text of both runs of columns that depend on the hits and the false alarms alone,
// remembered for each of the 101 x 21 pairs: most of a row's decimals, formatted once per pair
// instead of once per row.
class RatesCache {
public:
    struct Entry {
        std::uint8_t ratesLength = 0;
        std::uint8_t yesNoLength = 0;
        bool known = false;
        std::array<char, 96> rates{};
        std::array<char, 48> yesNo{};
    };

    // The texts of the result's pair; none when they would not fit an entry, which no pair of
    // counts within 0..20 gives.
    const Entry* entry(const Record& r, const CsvOptions& options) {
        if (options.delimiter != delimiter_ || options.decimalMark != decimalMark_ ||
            entries_.empty()) {
            entries_.assign(pairs, Entry{});
            delimiter_ = options.delimiter;
            decimalMark_ = options.decimalMark;
        }
        const Indices& ix = *r.indices;
        Entry& e = entries_[std::size_t(ix.hits * (controlItems + 1) + ix.falseAlarms)];
        if (!e.known) {
            std::array<char, ratesFields*(roomForField + 1)> rates{};
            RowWriter ratesRow(rates.data(), options.delimiter);
            writeRates(ratesRow, ix, options.decimalMark);
            std::array<char, yesNoFields*(roomForField + 1)> yesNo{};
            RowWriter yesNoRow(yesNo.data(), options.delimiter);
            writeYesNo(yesNoRow, r.extra, options.decimalMark);
            const auto ratesLength = std::size_t(ratesRow.end() - rates.data());
            const auto yesNoLength = std::size_t(yesNoRow.end() - yesNo.data());
            if (ratesLength > e.rates.size() || yesNoLength > e.yesNo.size()) {
                return nullptr;
            }
            std::memcpy(e.rates.data(), rates.data(), ratesLength);
            std::memcpy(e.yesNo.data(), yesNo.data(), yesNoLength);
            e.ratesLength = static_cast<std::uint8_t>(ratesLength);
            e.yesNoLength = static_cast<std::uint8_t>(yesNoLength);
            e.known = true;
        }
        return &e;
    }

    // Whether the pair of a result's indices is one the cache holds.
    static bool holds(const std::optional<Indices>& ix) {
        return ix && ix->hits >= 0 && ix->hits <= wordItems && ix->falseAlarms >= 0 &&
               ix->falseAlarms <= controlItems;
    }

private:
    static constexpr int pairs = (wordItems + 1) * (controlItems + 1);
    char delimiter_ = ',';
    char decimalMark_ = '.';
    std::vector<Entry> entries_;
};

RatesCache& ratesCache() {
    static thread_local RatesCache cache;
    return cache;
}

// The typed form of the file column, which is the same row after row: scanned for quoting
// once per file rather than once per row.
class TypedFile {
public:
    std::string_view of(std::string_view file, char delimiter) {
        if (!known_ || delimiter != delimiter_ || file != file_) {
            file_.assign(file);
            delimiter_ = delimiter;
            typed_.resize(2 * file.size() + 3);
            RowWriter writer(typed_.data(), delimiter);
            writer.typed(file);
            typed_.resize(std::size_t(writer.end() - typed_.data()));
            known_ = true;
        }
        return typed_;
    }

private:
    bool known_ = false;
    char delimiter_ = ',';
    std::string file_;
    std::string typed_;
};

TypedFile& typedFile() {
    static thread_local TypedFile file;
    return file;
}

// Room for one row: every field at its longest, each text field quoted with each byte doubled,
// and the whole of a cached text copied at the end.
std::size_t roomForRow(const Record& r) {
    return columnNames.size() * (roomForField + 1) + 2 * r.file.size() + 2 * r.result.name.size() +
           2 * r.result.listName.size() + 2 * r.language.size() + 16 +
           sizeof(RatesCache::Entry::rates);
}

char* writeRow(char* at, const Record& r, const CsvOptions& options) {
    const char d = options.delimiter;
    const char mark = options.decimalMark;
    RowWriter row(at, d);
    row.bytes(typedFile().of(r.file, d));
    row.separate();
    row.number(r.line);
    row.separate();
    row.typed(r.result.name);
    row.separate();
    row.typed(r.result.listName);
    row.separate();
    row.typed(r.language);
    for (const int band : {1, 2, 3, 4, 5, 0}) {
        row.separate();
        row.number(r.result.counts[std::size_t(band)]);
    }
    for (const long long score :
         {static_cast<long long>(r.result.storedRaw), static_cast<long long>(r.recomputed.raw),
          static_cast<long long>(r.result.storedAdjusted),
          static_cast<long long>(r.recomputed.adjusted)}) {
        row.separate();
        row.number(score);
    }
    row.separate();
    const RatesCache::Entry* cached =
        RatesCache::holds(r.indices) ? ratesCache().entry(r, options) : nullptr;
    if (cached != nullptr) {
        row.prefix(cached->rates, cached->ratesLength);
    } else if (r.indices) {
        writeRates(row, *r.indices, mark);
    } else {
        for (std::size_t k = 1; k < ratesFields; ++k) {
            row.separate();
        }
    }
    row.separate();
    if (r.indices) {
        row.number(r.indices->vocabulary);
    }
    const auto& interval = r.extra.interval;
    row.separate();
    row.fixed(interval ? std::optional(interval->words.low) : std::nullopt, 0, mark);
    row.separate();
    row.fixed(interval ? std::optional(interval->words.high) : std::nullopt, 0, mark);
    row.separate();
    if (cached != nullptr) {
        row.prefix(cached->yesNo, cached->yesNoLength);
    } else {
        writeYesNo(row, r.extra, mark);
    }
    const Flags& f = r.flags;
    const bool invalid = standing({.allYes = f.allYes,
                                   .allNo = f.allNo,
                                   .manyFalseAlarms = f.manyFalseAlarms,
                                   .countOutOfRange = f.countOutOfRange}) == Standing::Invalid;
    unsigned bits = 0;
    unsigned bit = 1;
    for (const bool flag : {f.allYes, f.allNo, f.manyFalseAlarms, f.scoresDiffer, f.countOutOfRange,
                            f.joined, invalid}) {
        bits |= flag ? bit : 0U;
        bit <<= 1U;
    }
    row.flagsAndEnd(bits);
    return row.end();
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
    for (std::size_t c = 0; c < columnNames.size(); ++c) {
        if (c > 0) {
            out += options.delimiter;
        }
        appendCsvField(out, columnNames[c], options.delimiter);
    }
    out += "\r\n";
}

CsvBlock::CsvBlock(std::size_t capacity) : bytes_(capacity) {}

void CsvBlock::appendHeader(const CsvOptions& options) {
    std::string header;
    appendCsvHeader(header, options);
    if (bytes_.size() - size_ < header.size()) {
        bytes_.resize(size_ + header.size());
    }
    std::memcpy(bytes_.data() + size_, header.data(), header.size());
    size_ += header.size();
}

void CsvBlock::appendRow(const Record& record, const CsvOptions& options) {
    const std::size_t needed = roomForRow(record);
    if (bytes_.size() - size_ < needed) {
        bytes_.resize(std::max(size_ + needed, 2 * bytes_.size()));
    }
    const char* end = writeRow(bytes_.data() + size_, record, options);
    size_ = std::size_t(end - bytes_.data());
}

std::string toCsv(std::span<const Record> records, const CsvOptions& options) {
    CsvBlock block(4096);
    block.appendHeader(options);
    for (const Record& r : records) {
        block.appendRow(r, options);
    }
    return std::string(block.text());
}

} // namespace quorvel::report
