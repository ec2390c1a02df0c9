// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quorvel/scores.h"

#include <array>
#include <string>
#include <string_view>

namespace quorvel {

// "name: raw: adjusted: list t1 t2 t3 t4 t5: t0 ". Control characters in the name (0x00 to 0x1F
// and 0x7F) become blanks, so that a result is always exactly one plain line of the data file.
[[nodiscard]] std::string resultLine(std::string_view name, std::string_view rawScore,
                                     std::string_view adjustedScore, std::string_view listName,
                                     const std::array<std::string, levels>& countTexts);

} // namespace quorvel
