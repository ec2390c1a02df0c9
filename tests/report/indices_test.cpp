// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/record.h"
#include "quorvel/testing/cases.h"
#include "stats/indices.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

using namespace quorvel::report;

namespace {

// Checks the figures worked out from the six yes counts of a result: scores, indices and validity
// flags, and the inverse normal that d' rests on. This helper takes the bands first and the
// controls apart, and puts the controls at index 0, where Counts holds them. Each group has a
// struct of input and expected values, a parameterized test and a table of cases. The expected
// indices are written as arithmetic, so a failing case can be followed by hand.
Counts counts(std::array<int, 5> bands, int controls) {
    return {controls, bands[0], bands[1], bands[2], bands[3], bands[4]};
}

} // namespace

// --- Scores, exactly as the test computes them ---

struct ScoreCase {
    const char* label;
    Counts counts;
    Scores expected;
};

class Recompute : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(Recompute, Scores) {
    EXPECT_EQ(quorvel::scoresOf(GetParam().counts), GetParam().expected);
}

// Each yes is worth 50 points, and adjusted first takes the control count off each band, not going
// below 0. For the example, raw is 50 * (4 + 3 + 2 + 1 + 0) = 500 and adjusted is 50 * (3 + 2 + 1
// + 0 + 0) = 300. In the last case 5 * 2147483647 * 50 = 536870911750 no longer fits in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Counts, Recompute,
    ::testing::Values(ScoreCase{"example", counts({4, 3, 2, 1, 0}, 1), {500, 300}},
                      ScoreCase{"no_false_alarms", counts({5, 6, 7, 8, 9}, 0), {1750, 1750}},
                      ScoreCase{"controls_equal_a_band", counts({3, 4, 2, 3, 9}, 3), {1050, 350}},
                      ScoreCase{"controls_above_all", counts({3, 4, 2, 3, 9}, 10), {1050, 0}},
                      ScoreCase{"all_yes", counts({20, 20, 20, 20, 20}, 20), {5000, 0}},
                      // raw clamps each band to 20, adjusted does not
                      ScoreCase{"band_above_20", counts({25, 0, 0, 0, 0}, 2), {1000, 1150}},
                      // the largest counts a line can hold do not overflow
                      ScoreCase{
                          "largest_counts",
                          counts({2147483647, 2147483647, 2147483647, 2147483647, 2147483647}, 0),
                          {5000, 536870911750}}),
    quorvel::testing::caseLabel);

// --- The inverse normal against published quantiles ---

struct QuantileCase {
    // The share of the standard normal distribution that lies below z.
    double p;
    double z;
};

void PrintTo(const QuantileCase& c, std::ostream* os) {
    *os << "p = " << c.p;
}

class InverseNormal : public ::testing::TestWithParam<QuantileCase> {};

TEST_P(InverseNormal, MatchesKnownQuantile) {
    // The tolerance is absolute and the same for the centre and the far tails.
    EXPECT_NEAR(inverseNormal(GetParam().p), GetParam().z, 1e-12) << "p = " << GetParam().p;
}

// Pairs such as 0.975 and 0.025 must give the same value with opposite signs, because the
// distribution is symmetric.
INSTANTIATE_TEST_SUITE_P(
    Quantiles, InverseNormal,
    ::testing::Values(
        QuantileCase{0.5, 0.0}, QuantileCase{0.975, 1.959963984540054},
        QuantileCase{0.025, -1.959963984540054}, QuantileCase{0.95, 1.6448536269514722},
        QuantileCase{0.9, 1.2815515655446004}, QuantileCase{0.8, 0.8416212335729143},
        QuantileCase{0.3, -0.5244005127080407},
        // either side of the switch between central region and tail
        QuantileCase{0.02425, -1.9729610513118845}, QuantileCase{0.01, -2.3263478740408408},
        QuantileCase{0.99, 2.3263478740408408}, QuantileCase{0.001, -3.090232306167813},
        QuantileCase{1e-5, -4.2648907939228256}, QuantileCase{1e-10, -6.361340902404056},
        QuantileCase{0.999999, 4.753424308817089}));

TEST(InverseNormalLimits, OutsideTheOpenInterval) {
    // The ends of the interval have infinite quantiles, while anything beyond them is no
    // probability and gives NaN. isnan is needed because NaN compares unequal even to itself.
    EXPECT_EQ(inverseNormal(0.0), -HUGE_VAL);
    EXPECT_EQ(inverseNormal(1.0), HUGE_VAL);
    EXPECT_TRUE(std::isnan(inverseNormal(-0.1)));
    EXPECT_TRUE(std::isnan(inverseNormal(1.5)));
}

// --- The indices of one result, worked out by hand ---

struct IndexCase {
    const char* label;
    Counts counts;
    double hMinusF;
    // (h - f) / (1 - f), which has no value when f = 1.
    std::optional<double> cfg;
    // 0.5 when h = f, where the formula could become 0 / 0. For h > f it adds (d * d + d) / (4h(1
    // - f)) with d = h - f; for h < f, h and f change places and the term is subtracted.
    double aPrime;
    // The added halves keep both rates away from 0 and 1, where z is infinite: 100 hits give 100.5
    // / 101.
    double dPrime; // z((hits + .5) / 101) - z((false alarms + .5) / 21)
    // Follows the adjusted score, not 5000 * (h - f). In h45_f25 the last band has 3 against 5
    // controls and counts as 0, so the result is 50 * (10 + 7 + 4 + 1) = 1100 and not 1000.
    int vocabulary;
};

class IndicesOf : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndicesOf, Result) {
    const IndexCase& c = GetParam();
    const auto ix = computeIndices(c.counts);
    ASSERT_TRUE(ix.has_value());
    EXPECT_NEAR(ix->hMinusF, c.hMinusF, 1e-12);
    // Once both sides are known to agree, checking c.cfg alone is enough to dereference the two
    // optionals below.
    ASSERT_EQ(ix->cfg.has_value(), c.cfg.has_value());
    if (c.cfg) {
        EXPECT_NEAR(*ix->cfg, *c.cfg, 1e-12);
    }
    EXPECT_NEAR(ix->aPrime, c.aPrime, 1e-12);
    EXPECT_NEAR(ix->dPrime, c.dPrime, 1e-9);
    EXPECT_EQ(ix->vocabulary, c.vocabulary);
}

// The numbers in the d' column are z values. h80_f10 has 80 hits and 2 false alarms, so z(80.5 /
// 101) = 0.8311 and z(2.5 / 21) = -1.1798; subtracting the negative one is written as a plus.
INSTANTIATE_TEST_SUITE_P(
    HandComputed, IndicesOf,
    ::testing::Values(
        // h = .8, f = .1: cfg = .7/.9; A' = .5 + (.49 + .7)/(3.2 - .32) = .5 + 1.19/2.88
        IndexCase{"h80_f10", counts({20, 18, 16, 14, 12}, 2), 0.7, 0.7 / 0.9, 0.5 + 1.19 / 2.88,
                  0.8310584792965744 + 1.1797611176118603, 3500},
        // h = .1, f = .05: A' = .5 + (.0025 + .05)/(.4 - .02)
        IndexCase{"example_line", counts({4, 3, 2, 1, 0}, 1), 0.05, 0.05 / 0.95,
                  0.5 + 0.0525 / 0.38, -1.25930332677631 + 1.4652337926855223, 300},
        // h = .45, f = .25: cfg = .2/.75; A' = .5 + (.04 + .2)/(1.8 - .45)
        IndexCase{"h45_f25", counts({15, 12, 9, 6, 3}, 5), 0.2, 0.2 / 0.75, 0.5 + 0.24 / 1.35,
                  -0.12441070351654353 + 0.6374841609623769, 1100},
        // h = f = .5: h* = f* = .5, so d' = 0
        IndexCase{"h_equals_f", counts({10, 10, 10, 10, 10}, 10), 0.0, 0.0, 0.5, 0.0, 0},
        // h = 0, f = 0 (every answer no)
        IndexCase{"h0_f0", counts({0, 0, 0, 0, 0}, 0), 0.0, 0.0, 0.5,
                  -2.5792681354449982 + 1.9807523966472786, 0},
        // h = 1, f = 0: A' = .5 + (1 + 1)/4 = 1
        IndexCase{"h1_f0", counts({20, 20, 20, 20, 20}, 0), 1.0, 1.0, 1.0,
                  2.5792681354449973 + 1.9807523966472786, 5000},
        // h = 0, f = 1: no cfg; A' = .5 - (1 + 1)/4 = 0
        IndexCase{"h0_f1", counts({0, 0, 0, 0, 0}, 20), -1.0, std::nullopt, 0.0,
                  -2.5792681354449982 - 1.9807523966472784, 0},
        // h = 1, f = 1 (every answer yes): no cfg; A' = .5
        IndexCase{"h1_f1", counts({20, 20, 20, 20, 20}, 20), 0.0, std::nullopt, 0.5,
                  2.5792681354449973 - 1.9807523966472784, 0},
        // h = .5, f = 1: A' = .5 - (.25 + .5)/(4 - 2) = .125
        IndexCase{"h50_f1", counts({10, 10, 10, 10, 10}, 20), -0.5, std::nullopt, 0.125,
                  0.0 - 1.9807523966472784, 0},
        // h = .5, f = 0: A' = .5 + (.25 + .5)/2 = .875
        IndexCase{"h50_f0", counts({10, 10, 10, 10, 10}, 0), 0.5, 0.5, 0.875,
                  0.0 + 1.9807523966472786, 2500},
        // h = 0, f = .2: cfg = -.2/.8; A' = .5 - (.04 + .2)/.8 = .2
        IndexCase{"h0_f20", counts({0, 0, 0, 0, 0}, 4), -0.2, -0.25, 0.2,
                  -2.5792681354449982 - (-0.7916386077433745), 0}),
    quorvel::testing::caseLabel);

// A band or the controls with more than 20 yes answers would give a rate above 1, so there are no
// indices at all. Exactly 20 everywhere is still accepted.
TEST(IndicesOfResult, NoneWhenACountIsAbove20) {
    EXPECT_FALSE(computeIndices(counts({21, 0, 0, 0, 0}, 0)).has_value());
    EXPECT_FALSE(computeIndices(counts({0, 0, 0, 0, 0}, 21)).has_value());
    EXPECT_TRUE(computeIndices(counts({20, 20, 20, 20, 20}, 20)).has_value());
}

TEST(IndicesOfResult, RatesPerItem) {
    // Hits are summed over the five bands, 20 + 10 + 5 + 3 + 2 = 40 of 100, while the 3 false
    // alarms are measured against the 20 control items.
    const auto ix = computeIndices(counts({20, 10, 5, 3, 2}, 3));
    ASSERT_TRUE(ix);
    EXPECT_EQ(ix->hits, 40);
    EXPECT_EQ(ix->falseAlarms, 3);
    EXPECT_DOUBLE_EQ(ix->h, 0.4);
    EXPECT_DOUBLE_EQ(ix->f, 0.15);
}

// --- Flags ---

struct FlagCase {
    const char* label;
    Counts counts;
    // The scores as they stand in the data file, which checkResult compares with those it gets
    // from the counts.
    int storedRaw;
    int storedAdjusted;
    // The limit is inclusive: with 5, a result with 5 false alarms is flagged and one with 4 is
    // not.
    int maxFalseAlarms;
    // Compared as a whole, so a flag raised in addition to the expected ones fails the case. Flags
    // not named in a case are expected to be unset.
    Flags expected;
};

class FlagsOf : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagsOf, Result) {
    const FlagCase& c = GetParam();
    // The name and the list stay empty; the flags are worked out from numbers alone.
    ResultLine r;
    r.counts = c.counts;
    r.storedRaw = c.storedRaw;
    r.storedAdjusted = c.storedAdjusted;
    EXPECT_EQ(checkResult(r, c.maxFalseAlarms), c.expected);
}

// Apart from the two cases for differing scores, the stored values fit the counts, so that
// scoresDiffer stays out of the way. For count_above_20 they are 50 * 20 = 1000 and 50 * 25 =
// 1250. all_yes raises two flags, since its 20 false alarms also pass the limit of 5.
INSTANTIATE_TEST_SUITE_P(
    Validity, FlagsOf,
    ::testing::Values(
        FlagCase{"clean", counts({4, 3, 2, 1, 0}, 1), 500, 300, 5, {}},
        FlagCase{"all_no", counts({0, 0, 0, 0, 0}, 0), 0, 0, 5, {.allNo = true}},
        FlagCase{"all_yes",
                 counts({20, 20, 20, 20, 20}, 20),
                 5000,
                 0,
                 5,
                 {.allYes = true, .manyFalseAlarms = true}},
        FlagCase{"false_alarms_at_threshold",
                 counts({9, 9, 9, 9, 9}, 5),
                 2250,
                 1000,
                 5,
                 {.manyFalseAlarms = true}},
        FlagCase{"false_alarms_below_threshold", counts({9, 9, 9, 9, 9}, 4), 2250, 1250, 5, {}},
        FlagCase{"threshold_option",
                 counts({9, 9, 9, 9, 9}, 2),
                 2250,
                 1750,
                 2,
                 {.manyFalseAlarms = true}},
        FlagCase{"raw_differs", counts({4, 3, 2, 1, 0}, 1), 550, 300, 5, {.scoresDiffer = true}},
        FlagCase{
            "adjusted_differs", counts({4, 3, 2, 1, 0}, 1), 500, 350, 5, {.scoresDiffer = true}},
        FlagCase{"count_above_20",
                 counts({25, 0, 0, 0, 0}, 0),
                 1000,
                 1250,
                 5,
                 {.countOutOfRange = true}}),
    quorvel::testing::caseLabel);
