// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/class_view.h"
#include "model/labels.h"
#include "quorvel/testing/cases.h"
#include "stats/measures.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

using namespace quorvel::report;

namespace {

// Callers write the word bands first and the control count last, but BandCounts holds the controls
// at index 0 and bands 1k to 5k at 1 to 5. counts({4, 3, 2, 1, 0}, 1) therefore becomes 1 4 3 2 1
// 0.
BandCounts counts(std::array<int, 5> bands, int controls) {
    return {controls, bands[0], bands[1], bands[2], bands[3], bands[4]};
}

// A result of these counts with the given standing.
Record result(const BandCounts& counts, Standing standing) {
    ResultLine line;
    line.counts = counts;
    Record r = recordOf("dat.txt", 1, std::move(line));
    // The standing is set by hand, not worked out from the counts, so a test can pair any counts
    // with any standing.
    r.standing = standing;
    return r;
}

void expectNear(const std::optional<double>& actual, const std::optional<double>& expected) {
    // ASSERT_EQ leaves this helper at a mismatch, so an empty actual is not dereferenced below.
    // The calling test still goes on to its next check.
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (expected) {
        EXPECT_NEAR(*actual, *expected, 1e-6);
    }
}

} // namespace

// --- I_SDT, delta-m and percent correct against values worked out by hand ---

struct YesNoCase {
    // GoogleTest wants parameter names that are unique within a suite; a new label should also
    // keep to letters, digits and underscores.
    const char* label;
    double h;
    double f;
    // Empty when 4h(1-f) equals (h-f)(1+h-f), the zero divisor. With h = 0 and f = 0.5 the divisor
    // is 0.25, so the index exists: 1 - 0.5 / 0.25 = -1.
    std::optional<double> isdt;
    // Worked as (h-f)/(1-f) - f/h, so it is empty at h = 0 or f = 1. It can be missing where I_SDT
    // has a value, as in every_control_yes.
    std::optional<double> deltaM;
    // A share from 0 to 1 despite the name: (h + 1 - f) / 2. It divides by a constant, so it needs
    // no empty state.
    double percentCorrect;
};

class YesNoIndices : public ::testing::TestWithParam<YesNoCase> {};

TEST_P(YesNoIndices, MatchWorkedValues) {
    const YesNoCase& c = GetParam();
    expectNear(isdt(c.h, c.f), c.isdt);
    expectNear(deltaM(c.h, c.f), c.deltaM);
    EXPECT_NEAR(percentCorrect(c.h, c.f), c.percentCorrect, 1e-12);
}

// h = 0.8, f = 0.1: 4h(1-f) = 2.88, (h-f)(1+h-f) = 0.7 x 1.7 = 1.19,
//   I_SDT = 1 - (2.88 - 2.38) / (2.88 - 1.19) = 1 - 0.5 / 1.69 = 0.704142;
//   delta-m = 0.7 / 0.9 - 0.1 / 0.8 = 0.777778 - 0.125 = 0.652778; (0.8 + 0.9) / 2 = 0.85.
// h = 0.5, f = 0.25: 4h(1-f) = 1.5, (h-f)(1+h-f) = 0.3125,
//   I_SDT = 1 - 0.875 / 1.1875 = 5/19; delta-m = 0.25 / 0.75 - 0.25 / 0.5 = -1/6.
INSTANTIATE_TEST_SUITE_P(
    WorkedValues, YesNoIndices,
    ::testing::Values(
        YesNoCase{"typical", 0.8, 0.1, 0.7041420118, 0.6527777778, 0.85},
        YesNoCase{"half_and_quarter", 0.5, 0.25, 5.0 / 19.0, -1.0 / 6.0, 0.625},
        YesNoCase{"perfect", 1.0, 0.0, 1.0, 1.0, 1.0},
        YesNoCase{"chance", 0.3, 0.3, 0.0, -1.0, 0.5},
        // h = 0.45, f = 0: 4h(1-f) = 1.8, (h-f)(1+h-f) = 0.6525, I_SDT = 1 - 0.495 / 1.1475.
        YesNoCase{"no_false_alarms", 0.45, 0.0, 1.0 - 0.495 / 1.1475, 0.45, 0.725},
        // h = 1, f = 0.2: 4h(1-f) = 3.2, (h-f)(1+h-f) = 0.8 x 1.8 = 1.44,
        //   I_SDT = 1 - 0.32 / 1.76 = 9/11; delta-m = 0.8 / 0.8 - 0.2 / 1 = 0.8.
        YesNoCase{"every_word_yes", 1.0, 0.2, 9.0 / 11.0, 0.8, 0.9},
        // h = 0.6, f = 1: 4h(1-f) = 0, (h-f)(1+h-f) = -0.4 x 0.6 = -0.24,
        //   I_SDT = 1 - 0.48 / 0.24 = -1; delta-m divides by 1 - f = 0.
        YesNoCase{"every_control_yes", 0.6, 1.0, -1.0, std::nullopt, 0.3},
        // The edges where a formula divides by zero leave the index empty.
        YesNoCase{"all_no", 0.0, 0.0, std::nullopt, std::nullopt, 0.5},
        YesNoCase{"all_yes", 1.0, 1.0, std::nullopt, std::nullopt, 0.5},
        YesNoCase{"all_wrong", 0.0, 1.0, std::nullopt, std::nullopt, 0.0},
        YesNoCase{"no_hits_some_false_alarms", 0.0, 0.5, -1.0, std::nullopt, 0.25}),
    quorvel::testing::caseLabel);

// --- Wilson's interval against Newcombe's published examples ---

struct WilsonCase {
    int yes;
    int items;
    double low;
    double high;
};

class Wilson : public ::testing::TestWithParam<WilsonCase> {};

TEST_P(Wilson, MatchesPublishedIntervals) {
    const WilsonCase& c = GetParam();
    const Range r = wilsonInterval(c.yes, c.items);
    // The expected ends have four decimals, so half a unit in the last place is the closest match
    // they allow. For 0 of 20 the upper end is z^2 / (20 + z^2) = 3.8415 / 23.8415 = 0.1611.
    EXPECT_NEAR(r.low, c.low, 5e-5);
    EXPECT_NEAR(r.high, c.high, 5e-5);
}

// R. G. Newcombe, Two-sided confidence intervals for the single proportion (Statistics in
// Medicine 17, 1998), table I, score method without continuity correction.
INSTANTIATE_TEST_SUITE_P(Newcombe1998, Wilson,
                         ::testing::Values(WilsonCase{81, 263, 0.2553, 0.3662},
                                           WilsonCase{15, 148, 0.0624, 0.1605},
                                           WilsonCase{0, 20, 0.0, 0.1611},
                                           WilsonCase{1, 29, 0.0061, 0.1718}));

// --- The interval of the vocabulary estimate ---

struct VocabularyIntervalCase {
    const char* label;
    BandCounts counts;
    int estimate;
    // In words, 50 times the error in counts. When no band beats the controls, they add nothing:
    // all_no has five bands of variance 1.24275, and 50 sqrt(6.2137) = 124.64. In all_known all
    // five beat them, so the control variance enters 25 times: 50 sqrt(30 x 1.24275) = 305.30.
    double standardError;
    // The ends are estimate -/+ 1.96 standard errors, cut to 0..5000. The example line gives 300 -
    // 513.57, below zero, so low is 0, while high stays 813.57.
    double low;
    double high;
};

class Interval : public ::testing::TestWithParam<VocabularyIntervalCase> {};

TEST_P(Interval, MatchesWorkedValues) {
    const VocabularyIntervalCase& c = GetParam();
    const auto v = vocabularyInterval(c.counts);
    // The optional must hold a value before the checks below dereference it, so this has to be an
    // ASSERT.
    ASSERT_TRUE(v);
    EXPECT_EQ(v->estimate, c.estimate);
    EXPECT_NEAR(v->standardError, c.standardError, 1e-6);
    EXPECT_NEAR(v->words.low, c.low, 1e-6);
    EXPECT_NEAR(v->words.high, c.high, 1e-6);
}

// Worked with n~ = 20 + z^2 = 23.841459, p~ = (t + 1.920729) / n~, band variance in counts
// 400 p~(1 - p~) / n~. The example line 4 3 2 1 0 with 1 false alarm: bands above t0 are 1k-3k
// (m = 3), so the control band enters 9 times; sum = 27.463 counts^2, SE = 50 sqrt(sum).
INSTANTIATE_TEST_SUITE_P(
    WorkedValues, Interval,
    ::testing::Values(
        VocabularyIntervalCase{"example", counts({4, 3, 2, 1, 0}, 1), 300, 262.0281765963, 0.0,
                               813.5657890634},
        VocabularyIntervalCase{"typical", counts({18, 15, 12, 9, 6}, 2), 2500, 434.0460803621,
                               1649.2853148595, 3350.7146851405},
        // Every answer no: the estimate is 0, but 20 words a band cannot rule out a few hundred.
        VocabularyIntervalCase{"all_no", counts({0, 0, 0, 0, 0}, 0), 0, 124.6368193158, 0.0,
                               244.2836770066},
        VocabularyIntervalCase{"all_known", counts({20, 20, 20, 20, 20}, 0), 5000, 305.2966104872,
                               4401.6296388429, 5000.0}),
    quorvel::testing::caseLabel);

// A plain TEST can share the name Interval with the fixture above because the parameterised suite
// is registered as WorkedValues/Interval.
TEST(Interval, NoneWhenACountIsOutOfRange) {
    // 21 is one above the 20 items of a band and -1 is one below zero. The limits 0 and 20 are
    // themselves accepted, as all_no and all_known show.
    EXPECT_FALSE(vocabularyInterval(counts({21, 0, 0, 0, 0}, 0)));
    EXPECT_FALSE(vocabularyInterval(counts({1, 0, 0, 0, 0}, -1)));
}

// --- Cronbach's alpha and the SEM ---

TEST(Reliability, MatchesHandComputation) {
    // Ten results, worked by hand: the five band variances (n - 1) add up to 75.6, the totals
    // (15, 21, 34, 44, 57, 8, 26, 68, 32, 49) have variance 3264.4 / 9 = 362.7111, so
    // alpha = 5/4 (1 - 75.6 / 362.7111) = 0.989462.
    const std::array<std::array<int, 5>, 10> rows = {{{5, 4, 3, 2, 1},
                                                      {6, 5, 5, 3, 2},
                                                      {10, 8, 6, 6, 4},
                                                      {12, 11, 9, 7, 5},
                                                      {15, 13, 12, 9, 8},
                                                      {3, 2, 2, 1, 0},
                                                      {8, 7, 4, 4, 3},
                                                      {17, 15, 14, 12, 10},
                                                      {9, 9, 7, 5, 2},
                                                      {14, 10, 11, 8, 6}}};
    BandReliability r;
    for (const auto& row : rows) {
        // Checked before each add, so it covers 0 to 9 results; the tenth is the one that makes
        // enough() true.
        EXPECT_FALSE(r.enough());
        // The control count does not enter the totals: the first row adds up to 5 + 4 + 3 + 2 + 1
        // = 15.
        r.add(counts(row, 1));
    }
    EXPECT_TRUE(r.enough());
    const double alpha = 5.0 / 4.0 * (1.0 - 75.6 / (3264.4 / 9.0));
    ASSERT_TRUE(r.alpha());
    EXPECT_NEAR(*r.alpha(), alpha, 1e-9);
    // A literal beside the computed value, so that a slip in the expression for alpha cannot pass
    // unnoticed.
    EXPECT_NEAR(*r.alpha(), 0.989462, 1e-6);
    // SEM = SD(total) sqrt(1 - alpha), in words.
    EXPECT_NEAR(*r.semWords(), 50.0 * std::sqrt(3264.4 / 9.0) * std::sqrt(1.0 - alpha), 1e-9);
}

TEST(Reliability, ParallelBandsGiveOneAndConstantTotalsGiveNone) {
    // Three results are fewer than enough() asks for, yet alpha() answers: the two are separate,
    // and a caller that wants the minimum must ask enough() itself.
    BandReliability parallel;
    for (int k = 1; k <= 3; ++k) {
        parallel.add(counts({k, k, k, k, k}, 0));
    }
    // Each band varies by 1, the total by 25: alpha = 5/4 (1 - 5/25) = 1, SEM 0.
    EXPECT_NEAR(*parallel.alpha(), 1.0, 1e-12);
    EXPECT_NEAR(*parallel.semWords(), 0.0, 1e-9);

    BandReliability flat;
    // Both totals are 5, so their variance is 0 and alpha would divide by it, although the first
    // two bands do vary.
    flat.add(counts({2, 0, 1, 1, 1}, 0));
    flat.add(counts({0, 2, 1, 1, 1}, 0));
    EXPECT_FALSE(flat.alpha());
    EXPECT_FALSE(flat.semWords());

    BandReliability one;
    // A single result leaves n - 1 = 0, so there is no variance to work with.
    one.add(counts({2, 0, 1, 1, 1}, 0));
    EXPECT_FALSE(one.alpha());
}

// --- Grouping: languages, classes, standing ---

TEST(ClassView, LanguagePoolsTheVersionsOfAList) {
    // The literals are split after \xA7 because the a that follows is a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(languageOf("Fran\xC3\xA7"
                         "ais 5K"),
              "Fran\xC3\xA7"
              "ais");
    EXPECT_EQ(languageOf("Fran\xC3\xA7"
                         "ais 5Kv"),
              "Fran\xC3\xA7"
              "ais");
    // The mark is a blank, digits, K or k and an optional v; the blank goes with it.
    EXPECT_EQ(languageOf("Castellano 5Kv"), "Castellano");
    EXPECT_EQ(languageOf("Svensk 5k"), "Svensk");
    EXPECT_EQ(languageOf("English 5K"), "English");
    EXPECT_EQ(languageOf("English 10K"), "English");
    // Not a version mark: the name is its own language.
    EXPECT_EQ(languageOf("Klingon"), "Klingon");
    // Removing the mark here would leave an empty language, so the name stays whole. The next two
    // fail as marks: one has no digits, the other ends in something other than v.
    EXPECT_EQ(languageOf("5K"), "5K");
    EXPECT_EQ(languageOf("Test K"), "Test K");
    EXPECT_EQ(languageOf("Test 5Kx"), "Test 5Kx");
    EXPECT_EQ(languageOf(""), "");
}

TEST(ClassView, ClassIsThePathRelativeToTheWorkingFolder) {
#ifdef _WIN32
    const std::filesystem::path cwd = "C:\\school\\term2";
    EXPECT_EQ(classLabel("C:\\school\\term2\\room12\\quorvel_dat.txt", cwd),
              "room12/quorvel_dat.txt");
    EXPECT_EQ(classLabel("C:/school/term2/./room14//quorvel_dat.txt", cwd),
              "room14/quorvel_dat.txt");
    // Another drive has no path relative to the working folder, so the label stays absolute, with
    // forward slashes.
    EXPECT_EQ(classLabel("D:\\elsewhere\\quorvel_dat.txt", cwd), "D:/elsewhere/quorvel_dat.txt");
    // A network path keeps its backslashes, unlike the drive paths above.
    EXPECT_EQ(classLabel("\\\\server\\share\\class\\quorvel_dat.txt", cwd),
              "\\\\server\\share\\class\\quorvel_dat.txt");
#else
    const std::filesystem::path cwd = "/school/term2";
    EXPECT_EQ(classLabel("/school/term2/room12/quorvel_dat.txt", cwd), "room12/quorvel_dat.txt");
    EXPECT_EQ(classLabel("/school/term2/./room14//quorvel_dat.txt", cwd), "room14/quorvel_dat.txt");
    // A file outside the working folder keeps its full path instead of climbing out with "..".
    EXPECT_EQ(classLabel("/elsewhere/quorvel_dat.txt", cwd), "/elsewhere/quorvel_dat.txt");
#endif
    EXPECT_EQ(classLabel("-", cwd), "(standard input)");
    // A relative path belongs to the process's own folder, so that folder is passed here instead
    // of the made-up one.
    const auto here = std::filesystem::current_path();
    EXPECT_EQ(classLabel("room12/quorvel_dat.txt", here), "room12/quorvel_dat.txt");
}

TEST(ClassView, InvalidResultsAreTheOnesThatSayNothingAboutVocabulary) {
    EXPECT_EQ(standing({}), Standing::Clean);
    EXPECT_EQ(standing({.allYes = true}), Standing::Invalid);
    EXPECT_EQ(standing({.allNo = true}), Standing::Invalid);
    EXPECT_EQ(standing({.manyFalseAlarms = true}), Standing::Invalid);
    EXPECT_EQ(standing({.countOutOfRange = true}), Standing::Invalid);
    EXPECT_EQ(standing({.joined = true}), Standing::Warning);
    EXPECT_EQ(standing({.scoresDiffer = true}), Standing::Warning);
    // An invalidating flag outweighs a warning. Designated initialisers must follow the
    // declaration order of the flags.
    EXPECT_EQ(standing({.allYes = true, .joined = true}), Standing::Invalid);
}

TEST(ClassView, ExcludedResultsStayOutOfEverySummary) {
    GroupStats g;
    g.add(result(counts({10, 8, 6, 4, 2}, 0), Standing::Clean), true);    // adjusted 1500
    g.add(result(counts({12, 10, 8, 6, 4}, 1), Standing::Warning), true); // adjusted 1750
    // Its adjusted score would be 0, so letting it in would pull the minimum to 0 and the mean to
    // 1083.33.
    g.add(result(counts({20, 20, 20, 20, 20}, 20), Standing::Invalid), false);
    EXPECT_EQ(g.results, 3);
    EXPECT_EQ(g.excluded, 1);
    // A result with a warning still counts; results includes the excluded one, so 3 - 1 = 2.
    EXPECT_EQ(g.counted(), 2);
    EXPECT_EQ(g.warnings, 1);
    const Summary adjusted = g.adjusted.summary();
    EXPECT_EQ(adjusted.count, 2);
    EXPECT_DOUBLE_EQ(adjusted.mean, 1625.0);
    EXPECT_DOUBLE_EQ(adjusted.min, 1500.0);
    EXPECT_DOUBLE_EQ(adjusted.max, 1750.0);
    // Both scores lie 125 from the mean, and the squares are divided by n - 1 = 1.
    EXPECT_NEAR(adjusted.sd, std::sqrt(2.0 * 125.0 * 125.0), 1e-9);
    // Bins are 250 words wide: 1500 / 250 = 6 and 1750 / 250 = 7. Scores move in steps of 50, so
    // the bin from 1500 ends at 1700.
    EXPECT_EQ(g.histogram[6], 1); // 1500-1700
    EXPECT_EQ(g.histogram[7], 1); // 1750-1950
    EXPECT_EQ(g.profiled, 2);
    // Index 0 is the control band, and this is a sum, not a mean: 0/20 + 1/20 = 0.05.
    EXPECT_DOUBLE_EQ(g.shareSums[0], 0.05);
    EXPECT_EQ(g.reliability.count(), 2);
    EXPECT_EQ(g.percentCorrect.summary().count, 2);
}

TEST(ClassView, RunningSummaryMatchesTheTwoPassOne) {
    const std::vector<double> values = {2950, 300, 4100, 1750, 1750, 0, 5000, 2200};
    RunningSummary running;
    for (const double v : values) {
        running.add(v);
    }
    const Summary a = running.summary();
    // Two passes: the mean, then the squares about it.
    double sum = 0;
    for (const double v : values) {
        sum += v;
    }
    const double mean = sum / double(values.size());
    double squares = 0;
    for (const double v : values) {
        squares += (v - mean) * (v - mean);
    }
    EXPECT_EQ(a.count, int(values.size()));
    EXPECT_NEAR(a.mean, mean, 1e-9);
    // The sample form, divided by n - 1 = 7 for these eight values, must match the divisor in
    // RunningSummary.
    EXPECT_NEAR(a.sd, std::sqrt(squares / double(values.size() - 1)), 1e-9);
    EXPECT_EQ(a.min, 0);
    EXPECT_EQ(a.max, 5000);
}

TEST(ClassView, ExtraIndicesAreEmptyForCountsOutOfRange) {
    // One count above 20 empties all four indices together, even those whose formula could still
    // give a number.
    const ExtraIndices bad = computeExtraIndices(counts({25, 0, 0, 0, 0}, 0));
    EXPECT_FALSE(bad.isdt || bad.deltaM || bad.percentCorrect || bad.interval);
    // 80 of 100 words and 2 of 20 controls give h = 0.8 and f = 0.1, the "typical" case above, so
    // its values apply.
    const ExtraIndices good = computeExtraIndices(counts({16, 16, 16, 16, 16}, 2));
    ASSERT_TRUE(good.isdt && good.deltaM && good.percentCorrect && good.interval);
    EXPECT_NEAR(*good.percentCorrect, 0.85, 1e-12);
    EXPECT_NEAR(*good.isdt, 0.7041420118, 1e-9);
}
