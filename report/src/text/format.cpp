// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/format.h"

#include <array>
#include <charconv>
#include <cmath>

namespace quorvel::report {

std::string formatFixed(double value, int decimals, char decimalMark) {
    if (!std::isfinite(value)) {
        return {};
    }
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::fixed, decimals);
    if (ec != std::errc{}) {
        return {};
    }
    std::string text(buffer.data(), end);
    // A value that rounds to zero is written without a sign.
    if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
        text.erase(0, 1);
    }
    if (decimalMark != '.') {
        for (char& c : text) {
            if (c == '.') {
                c = decimalMark;
            }
        }
    }
    return text;
}

std::string formatFixed(const std::optional<double>& value, int decimals, char decimalMark) {
    return value ? formatFixed(*value, decimals, decimalMark) : std::string{};
}

std::string countOf(long long n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

} // namespace quorvel::report
