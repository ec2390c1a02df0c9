// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/scoring.h"

namespace quorvel {

std::string resultLine(std::string_view name, std::string_view rawScore,
                       std::string_view adjustedScore, std::string_view listName,
                       const std::array<std::string, levels>& countTexts) {
    std::string line;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        line += (byte < 0x20 || byte == 0x7F) ? ' ' : c;
    }
    line.append(": ").append(rawScore);
    line.append(": ").append(adjustedScore);
    line.append(": ").append(listName);
    for (int k = 1; k < levels; ++k) {
        line.append(" ").append(countTexts[k]);
    }
    line.append(": ").append(countTexts[0]).append(" ");
    return line;
}

} // namespace quorvel
