// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/scoring.h"

namespace quorvel {

namespace {

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

std::string nameAsStored(std::string_view boxText) {
    std::string name(boxText.substr(0, maxNameLength));
    for (char& c : name) {
        if (isControl(c)) {
            c = ' ';
        }
    }
    return name;
}

std::string resultLine(std::string_view name, std::string_view rawScore,
                       std::string_view adjustedScore, std::string_view listName,
                       const std::array<std::string, levels>& countTexts) {
    std::string line;
    for (const char c : name) {
        line += isControl(c) ? ' ' : c;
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
