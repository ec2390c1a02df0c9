// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/wordfile.h"

#include "quorvel/error.h"

namespace quorvel {

const CatalogueEntry& catalogueEntry(int index) {
    if (index < 0 || index >= static_cast<int>(catalogue.size())) {
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
    }
    return catalogue[static_cast<std::size_t>(index)];
}

std::string entryName(int index) {
    return std::string(catalogueEntry(index).shownName);
}

SplitItem split(std::string_view item) {
    SplitItem result;
    if (item.empty()) {
        return result;
    }
    result.levelMark = std::string(item.substr(0, 1));
    const std::size_t blank = item.find(' ');
    if (blank != std::string_view::npos && blank >= 1) {
        result.word = std::string(item.substr(1, blank - 1));
    }
    return result;
}

} // namespace quorvel
