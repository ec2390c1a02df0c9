// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/linestore.h"

#include "quorvel/lines.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace quorvel {

std::string LineStore::get(int index) const {
    if (index < 0 || index >= count()) {
        return {};
    }
    return lines_[static_cast<std::size_t>(index)];
}

void LineStore::append(std::string text) {
    lines_.push_back(std::move(text));
}

LineStore LineStore::fromText(std::string_view text) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    forEachLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return LineStore(std::move(lines));
}

} // namespace quorvel
