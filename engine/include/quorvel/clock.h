// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>

namespace quorvel {

// Source of the time of day for seeding, and of the times in the item record.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since midnight UTC: ((hour * 60 + minute) * 60 + second) * 1000 + millisecond,
    // 0 to 86,399,999.
    [[nodiscard]] virtual unsigned utcMillisecondOfDay() const = 0;
    // The current date and time, for the moment a test ended; the system's by default.
    [[nodiscard]] virtual std::chrono::system_clock::time_point utcNow() const {
        return std::chrono::system_clock::now();
    }
    // Milliseconds on a clock that never jumps, for response times; the system's by default.
    [[nodiscard]] virtual std::int64_t monotonicMilliseconds() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

// The system clock.
class SystemClock final : public Clock {
public:
    [[nodiscard]] unsigned utcMillisecondOfDay() const override;
};

} // namespace quorvel
