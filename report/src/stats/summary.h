// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace quorvel::report {

struct Summary {
    int count = 0;
    double mean = 0;
    double sd = 0; // sample standard deviation (n - 1); 0 for fewer than two values
    double min = 0;
    double max = 0;
};

// Mean, SD (n - 1), minimum and maximum, gathered one value at a time (Welford's method).
class RunningSummary {
public:
    void add(double value);
    void add(const std::optional<double>& value) {
        if (value) {
            add(*value);
        }
    }
    [[nodiscard]] Summary summary() const;

private:
    int n_ = 0;
    double mean_ = 0;
    double m2_ = 0;
    double min_ = 0;
    double max_ = 0;
};

} // namespace quorvel::report
