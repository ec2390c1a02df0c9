#include "quorvel/linestore.h"

#include <cstddef>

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
    std::string first = get(i);
    std::string second = get(j);
    put(i, std::move(second));
    put(j, std::move(first));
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
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
    return LineStore(std::move(lines));
}

} // namespace quorvel
