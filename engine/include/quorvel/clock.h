// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quorvel {

// Source of the time of day for seeding.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since midnight UTC: ((hour * 60 + minute) * 60 + second) * 1000 + millisecond,
    // 0 to 86,399,999.
    [[nodiscard]] virtual unsigned utcMillisecondOfDay() const = 0;
};

// The system clock.
class SystemClock final : public Clock {
public:
    [[nodiscard]] unsigned utcMillisecondOfDay() const override;
};

} // namespace quorvel
