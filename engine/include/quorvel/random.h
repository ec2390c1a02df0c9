// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace quorvel {

// The 32-bit linear congruential generator that drives both shuffles.
class RandomSource {
public:
    explicit RandomSource(std::uint32_t state = 0) : state_(state) {}

    // One draw with range n >= 1: a value from 0 to n - 1.
    int draw(int n) {
        state_ = state_ * 134775813u + 1u;
        return static_cast<int>(
            (static_cast<std::uint64_t>(state_) * static_cast<std::uint32_t>(n)) >> 32);
    }

    void seed(std::uint32_t state) { state_ = state; }
    [[nodiscard]] std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_;
};

} // namespace quorvel
