// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

// Swaps entries `i` and `j` of `entries`, where an index outside the vector stands for an entry
// that reads as T{} and takes no write: swapping with it resets the other entry to T{}. This is
// the word store's swap, and the one that follows where its entries came from.
template <class T> void swapOrReset(std::vector<T>& entries, int i, int j) {
    const int count = static_cast<int>(entries.size());
    const bool iInside = i >= 0 && i < count;
    const bool jInside = j >= 0 && j < count;
    if (iInside && jInside) {
        std::swap(entries[static_cast<std::size_t>(i)], entries[static_cast<std::size_t>(j)]);
    } else if (iInside || jInside) {
        entries[static_cast<std::size_t>(iInside ? i : j)] = T{};
    }
}

// An ordered list of byte texts, counted from 0. Reading past the end gives an empty text and
// writing there does nothing, so a swap with an index past the end empties the entry that
// exists.
//
// The texts live in one buffer, each entry a place in it: a whole file becomes a store without a
// copy of each line, and a swap moves two places, not two texts.
class LineStore {
public:
    LineStore() = default;
    explicit LineStore(const std::vector<std::string>& lines);

    // The entry at `index`; valid until the store is next changed.
    [[nodiscard]] std::string_view view(int index) const;
    [[nodiscard]] std::string get(int index) const { return std::string(view(index)); }
    void swap(int i, int j) { swapOrReset(entries_, i, j); }
    void append(std::string_view text);
    void clear() {
        text_.clear();
        entries_.clear();
    }

    [[nodiscard]] int count() const { return static_cast<int>(entries_.size()); }
    [[nodiscard]] std::vector<std::string> lines() const;

    // Splits a whole text into lines: CR LF, a lone CR and a lone LF each end a line, an empty
    // last line after the final line end is not a line, and a NUL byte ends the text. The store
    // keeps `text` as its buffer.
    [[nodiscard]] static LineStore fromText(std::string text);

    friend bool operator==(const LineStore& a, const LineStore& b);

private:
    struct Entry {
        std::size_t start = 0;
        std::size_t length = 0;
    };

    std::string text_;
    std::vector<Entry> entries_;
};

} // namespace quorvel
