// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quorvel/clock.h"

namespace quorvel::testing {

// A clock that shows whatever time of day the test sets.
class FakeClock final : public Clock {
public:
    explicit FakeClock(unsigned millisecondOfDay = 0) : value(millisecondOfDay) {}
    [[nodiscard]] unsigned utcMillisecondOfDay() const override { return value; }

    unsigned value;
};

} // namespace quorvel::testing
