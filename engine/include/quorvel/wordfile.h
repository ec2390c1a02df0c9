// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quorvel/catalogue.h"
#include "quorvel/linestore.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel {

// A catalogue entry; throws Error for an index outside the catalogue.
[[nodiscard]] const CatalogueEntry& catalogueEntry(int index);

// Shown name of a catalogue entry, as the list choice shows it.
[[nodiscard]] std::string entryName(int index);

// Items: 15 characters each, six to a line.
inline constexpr int itemWidth = 15;
inline constexpr int itemsPerLine = 6;

// The word store holds at most this much text.
inline constexpr std::size_t wordStoreCapacity = 1024 * 1024;

struct SplitItem {
    std::string levelMark; // the first character, or empty for an empty item
    std::string word;      // from position 2 up to the first blank; empty when there is none
    friend bool operator==(const SplitItem&, const SplitItem&) = default;
};

[[nodiscard]] SplitItem split(std::string_view item);

// Reads a whole word file into a line store under a shared lock. `shownPath` is the path as the
// catalogue gives it, for the message "Cannot open file %s"; a file of more than
// wordStoreCapacity bytes raises "Text exceeds memo capacity" after reading at most one byte
// more than that.
[[nodiscard]] LineStore loadWordFile(const std::filesystem::path& file, std::string_view shownPath);

} // namespace quorvel
