// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel {

// The first CR or LF in text at or after `from`, or npos. Sixteen bytes at a time where the
// processor allows: the one search of every line of a data file.
inline std::size_t findLineEnd(std::string_view text, std::size_t from) {
    const char* const data = text.data();
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int found =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
        if (found != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)));
        }
    }
#endif
    for (; i < text.size(); ++i) {
        if (data[i] == '\r' || data[i] == '\n') {
            return i;
        }
    }
    return std::string_view::npos;
}

// Where lines end: CR LF, a lone CR and a lone LF each end a line. An empty last line after the
// final line end is not a line.
//
// LineSplitter takes a text in pieces of any size (a file read in blocks, a pipe) and hands out
// each line once it is complete; only the unfinished end of a piece is kept between calls. A
// line longer than `maxLength` is not kept: it is handed out as its first `maxLength` bytes with
// `tooLong` set, so memory stays bounded whatever the input.
class LineSplitter {
public:
    static constexpr std::size_t unlimited = static_cast<std::size_t>(-1);

    explicit LineSplitter(std::size_t maxLength = unlimited) : maxLength_(maxLength) {}

    // onLine(std::string_view line, bool tooLong) for each line that `piece` completes.
    template <class OnLine> void feed(std::string_view piece, OnLine&& onLine) {
        if (piece.empty()) {
            return;
        }
        if (afterCr_ && piece.front() == '\n') {
            piece.remove_prefix(1);
        }
        afterCr_ = false;
        std::size_t start = 0;
        while (start < piece.size()) {
            const std::size_t end = findLineEnd(piece, start);
            if (end == std::string_view::npos) {
                keep(piece.substr(start));
                return;
            }
            deliver(piece.substr(start, end - start), onLine);
            start = end + 1;
            if (piece[end] == '\r') {
                if (start == piece.size()) {
                    afterCr_ = true; // an LF at the start of the next piece ends nothing
                } else if (piece[start] == '\n') {
                    ++start;
                }
            }
        }
    }

    // The end of the text: a last line without a line end.
    template <class OnLine> void finish(OnLine&& onLine) {
        if (!pending_.empty() || pendingTooLong_) {
            const bool tooLong = pendingTooLong_;
            onLine(std::string_view(pending_), tooLong);
        }
        pending_.clear();
        pendingTooLong_ = false;
        afterCr_ = false;
    }

private:
    void keep(std::string_view part) {
        if (pendingTooLong_) {
            return;
        }
        if (part.size() > maxLength_ - pending_.size()) {
            pending_.append(part.substr(0, maxLength_ - pending_.size()));
            pendingTooLong_ = true;
            return;
        }
        pending_.append(part);
    }

    template <class OnLine> void deliver(std::string_view tail, OnLine& onLine) {
        if (pending_.empty() && !pendingTooLong_) {
            if (tail.size() > maxLength_) {
                onLine(tail.substr(0, maxLength_), true);
            } else {
                onLine(tail, false);
            }
            return;
        }
        keep(tail);
        const bool tooLong = pendingTooLong_;
        onLine(std::string_view(pending_), tooLong);
        pending_.clear();
        pendingTooLong_ = false;
    }

    std::size_t maxLength_;
    std::string pending_;
    bool pendingTooLong_ = false;
    bool afterCr_ = false;
};

// Every line of a whole text, in order: onLine(std::string_view line).
template <class OnLine> void forEachLine(std::string_view text, OnLine&& onLine) {
    LineSplitter splitter;
    const auto each = [&onLine](std::string_view line, bool) { onLine(line); };
    splitter.feed(text, each);
    splitter.finish(each);
}

} // namespace quorvel
