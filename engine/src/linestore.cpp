#include "quorvel/linestore.h"

#include <cstddef>
#include <utility>

namespace quorvel {

std::string LineStore::get(int index) const {
    if (index < 0 || index >= count()) {
        return {};
    }
    return lines_[static_cast<std::size_t>(index)];
}

void LineStore::put(int index, std::string text) {
    if (index < 0 || index >= count()) {
        return;
    }
    lines_[static_cast<std::size_t>(index)] = std::move(text);
}

void LineStore::swap(int i, int j) {
    const bool iInside = i >= 0 && i < count();
    const bool jInside = j >= 0 && j < count();
    if (iInside && jInside) {
        std::swap(lines_[static_cast<std::size_t>(i)], lines_[static_cast<std::size_t>(j)]);
    } else if (iInside || jInside) {
        // The entry past the end reads empty and takes no write.
        lines_[static_cast<std::size_t>(iInside ? i : j)].clear();
    }
}

void LineStore::append(std::string text) {
    lines_.push_back(std::move(text));
}

LineStore LineStore::fromText(std::string_view text) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c != '\r' && c != '\n') {
            continue;
        }
        lines.emplace_back(text.substr(start, at - start));
        if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            ++at;
        }
        start = at + 1;
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return LineStore(std::move(lines));
}

} // namespace quorvel
