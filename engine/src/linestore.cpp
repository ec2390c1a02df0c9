// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/linestore.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace quorvel {

LineStore::LineStore(const std::vector<std::string>& lines) {
    entries_.reserve(lines.size());
    for (const auto& line : lines) {
        append(line);
    }
}

std::string_view LineStore::view(int index) const {
    if (index < 0 || index >= count()) {
        return {};
    }
    const Entry& entry = entries_[static_cast<std::size_t>(index)];
    return std::string_view(text_).substr(entry.start, entry.length);
}

void LineStore::append(std::string_view text) {
    entries_.push_back({text_.size(), text.size()});
    text_.append(text);
}

std::vector<std::string> LineStore::lines() const {
    std::vector<std::string> lines;
    lines.reserve(entries_.size());
    for (int i = 0; i < count(); ++i) {
        lines.emplace_back(view(i));
    }
    return lines;
}

LineStore LineStore::fromText(std::string text) {
    if (const auto nul = text.find('\0'); nul != std::string::npos) {
        text.resize(nul);
    }
    LineStore store;
    const std::string_view all(text);
    const std::size_t size = all.size();
    // The next CR and the next LF, each found with one search, so that a text with only one kind
    // of line end is not searched again for the other kind at every line.
    std::size_t nextCr = all.find('\r');
    std::size_t nextLf = all.find('\n');
    std::size_t start = 0;
    while (start < size) {
        if (nextCr < start) {
            nextCr = all.find('\r', start);
        }
        if (nextLf < start) {
            nextLf = all.find('\n', start);
        }
        const std::size_t end = std::min({nextCr, nextLf, size});
        store.entries_.push_back({start, end - start});
        start = end + 1;
        if (end < size && all[end] == '\r' && start < size && all[start] == '\n') {
            ++start;
        }
    }
    store.text_ = std::move(text);
    return store;
}

bool operator==(const LineStore& a, const LineStore& b) {
    if (a.count() != b.count()) {
        return false;
    }
    for (int i = 0; i < a.count(); ++i) {
        if (a.view(i) != b.view(i)) {
            return false;
        }
    }
    return true;
}

} // namespace quorvel
