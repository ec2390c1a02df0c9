// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// An ordered list of byte texts, counted from 0. Reading past the end gives an empty text and
// writing there does nothing, so a swap with an index past the end empties the entry that
// exists.
class LineStore {
public:
    LineStore() = default;
    explicit LineStore(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    [[nodiscard]] std::string get(int index) const;
    void swap(int i, int j);
    void append(std::string text);
    void clear() { lines_.clear(); }

    [[nodiscard]] int count() const { return static_cast<int>(lines_.size()); }
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }

    // Splits a whole text into lines: CR LF, a lone CR and a lone LF each end a line, an empty
    // last line after the final line end is not a line, and a NUL byte ends the text.
    [[nodiscard]] static LineStore fromText(std::string_view text);

    friend bool operator==(const LineStore&, const LineStore&) = default;

private:
    std::vector<std::string> lines_;
};

} // namespace quorvel
