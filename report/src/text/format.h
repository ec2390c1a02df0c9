// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::report {

// Fixed-point text independent of the locale, never "-0.000"; '.' or ',' as decimal mark.
[[nodiscard]] std::string formatFixed(double value, int decimals, char decimalMark = '.');

// Empty text for no value.
[[nodiscard]] std::string formatFixed(const std::optional<double>& value, int decimals,
                                      char decimalMark = '.');

// A whole text of decimal digits (with a sign where the type has one) as a number; none for
// anything else, or a number the type cannot hold.
template <typename Number> [[nodiscard]] std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "1 result", "3 results".
[[nodiscard]] std::string countOf(long long n, std::string_view one, std::string_view many);

} // namespace quorvel::report
