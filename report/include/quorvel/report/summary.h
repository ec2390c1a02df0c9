// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

namespace quorvel::report {

struct Summary {
    int count = 0;
    double mean = 0;
    double sd = 0; // sample standard deviation (n - 1); 0 for fewer than two values
    double min = 0;
    double max = 0;
};

[[nodiscard]] Summary summarize(std::span<const double> values);

} // namespace quorvel::report
