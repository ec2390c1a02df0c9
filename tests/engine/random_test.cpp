// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/random.h"

#include <gtest/gtest.h>
#include <vector>

using quorvel::RandomSource;

namespace {

std::vector<int> draws(std::uint32_t state, int range, int count) {
    RandomSource random(state);
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(random.draw(range));
    }
    return values;
}

} // namespace

// The generator must reproduce the published draws bit for bit.
TEST(RandomSource, DrawsFromStateZero) {
    EXPECT_EQ(draws(0, 6, 6), (std::vector<int>{0, 0, 5, 1, 1, 4}));
    EXPECT_EQ(draws(0, 100, 4), (std::vector<int>{0, 3, 86, 20}));
}

// The state wraps modulo 2^32 and a draw takes the upper half of the 64-bit product.
TEST(RandomSource, WrapsAndStaysInRange) {
    // (0xFFFFFFFF * 134775813 + 1) mod 2^32 = 4160191484, and 4160191484 * 100 / 2^32 = 96.86.
    RandomSource random(0xFFFFFFFFu);
    EXPECT_EQ(random.draw(100), 96);
    EXPECT_EQ(random.state(), 4160191484u);
    for (int i = 0; i < 10000; ++i) {
        const int value = random.draw(7);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 7);
    }
}
