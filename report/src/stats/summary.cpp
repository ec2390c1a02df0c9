// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/summary.h"

#include <algorithm>
#include <cmath>

namespace quorvel::report {

void RunningSummary::add(double value) {
    ++n_;
    if (n_ == 1) {
        min_ = max_ = value;
    } else {
        min_ = std::min(min_, value);
        max_ = std::max(max_, value);
    }
    const double delta = value - mean_;
    mean_ += delta / n_;
    m2_ += delta * (value - mean_);
}

Summary RunningSummary::summary() const {
    Summary s;
    s.count = n_;
    if (n_ == 0) {
        return s;
    }
    s.mean = mean_;
    s.sd = n_ > 1 ? std::sqrt(std::max(0.0, m2_ / (n_ - 1))) : 0.0;
    s.min = min_;
    s.max = max_;
    return s;
}

} // namespace quorvel::report
