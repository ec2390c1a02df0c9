// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quorvel/scores.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// The most characters of a name that are kept: more than any real name needs, and few enough
// that a pasted text cannot swell the data file or the item record.
inline constexpr std::size_t maxNameLength = 100;

// The name as the records keep it, from the text of the name box: cut to maxNameLength
// characters, and each control character (0x00 to 0x1F and 0x7F) a blank, so that the result
// line and the item record hold the same name and a result is always one plain line.
[[nodiscard]] std::string nameAsStored(std::string_view boxText);

// "name: raw: adjusted: list t1 t2 t3 t4 t5: t0 ". Control characters in the name (0x00 to 0x1F
// and 0x7F) become blanks, so that a result is always exactly one plain line of the data file.
[[nodiscard]] std::string resultLine(std::string_view name, std::string_view rawScore,
                                     std::string_view adjustedScore, std::string_view listName,
                                     const std::array<std::string, levels>& countTexts);

} // namespace quorvel
