// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/scores.h"

#include <gtest/gtest.h>

using quorvel::Counts;
using quorvel::Scores;
using quorvel::scoresOf;

// The scores are a pure function, usable at compile time: raw clamps each band to 20,
// adjusted subtracts the controls from each band and does not clamp.
static_assert(scoresOf(Counts{1, 4, 3, 2, 1, 0}) == Scores{500, 300});
static_assert(scoresOf(Counts{2, 25, 0, 0, 0, 0}) == Scores{1000, 1150});
static_assert(scoresOf(Counts{20, 20, 20, 20, 20, 20}) == Scores{5000, 0});

TEST(ScoresOf, LargestCountsDoNotOverflow) {
    constexpr int most = 2147483647;
    EXPECT_EQ(scoresOf(Counts{0, most, most, most, most, most}), (Scores{5000, 536870911750}));
}
