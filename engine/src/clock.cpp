// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/clock.h"

#include <chrono>

namespace quorvel {

unsigned SystemClock::utcMillisecondOfDay() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto sinceMidnight = now - floor<days>(now);
    return static_cast<unsigned>(duration_cast<milliseconds>(sinceMidnight).count());
}

} // namespace quorvel
