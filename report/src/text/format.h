// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace quorvel::report {

// Fixed-point text independent of the locale, never "-0.000"; '.' or ',' as decimal mark.
[[nodiscard]] std::string formatFixed(double value, int decimals, char decimalMark = '.');

// Empty text for no value.
[[nodiscard]] std::string formatFixed(const std::optional<double>& value, int decimals,
                                      char decimalMark = '.');

} // namespace quorvel::report
