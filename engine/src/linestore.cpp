#include "quorvel/linestore.h"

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
    // The next CR and the next LF, each found with one vectorised search per line.
    std::size_t nextCr = text.find('\r');
    std::size_t nextLf = text.find('\n');
    std::size_t start = 0;
    while (start < text.size()) {
        if (nextCr < start) {
            nextCr = text.find('\r', start);
        }
        if (nextLf < start) {
            nextLf = text.find('\n', start);
        }
        const std::size_t end = std::min(nextCr, nextLf);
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
