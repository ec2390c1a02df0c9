// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/measures.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel::report {

namespace {

constexpr int bandItems = quorvel::gaugeMaximum;
constexpr int wordsPerYes = 50;
constexpr int allWords = 5000;

bool inRange(const BandCounts& counts) {
    return std::all_of(counts.begin(), counts.end(),
                       [](int c) { return c >= 0 && c <= bandItems; });
}

} // namespace

std::optional<double> isdt(double h, double f) {
    const double a = 4.0 * h * (1.0 - f);
    const double b = (h - f) * (1.0 + h - f);
    const double denominator = a - b;
    if (std::abs(denominator) < 1e-12) {
        return std::nullopt;
    }
    return 1.0 - (a - 2.0 * b) / denominator;
}

std::optional<double> deltaM(double h, double f) {
    if (h <= 0.0 || f >= 1.0) {
        return std::nullopt;
    }
    return (h - f) / (1.0 - f) - f / h;
}

double percentCorrect(double h, double f) {
    return (h + (1.0 - f)) / 2.0;
}

Range wilsonInterval(int yes, int items) {
    if (items <= 0) {
        return {0.0, 1.0};
    }
    const double n = items;
    const double z2 = z95 * z95;
    const double centre = (yes + z2 / 2.0) / (n + z2);
    const double half = z95 / (n + z2) * std::sqrt(yes * (n - yes) / n + z2 / 4.0);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

std::optional<VocabularyInterval> vocabularyInterval(const BandCounts& counts) {
    if (!inRange(counts)) {
        return std::nullopt;
    }
    // The variance of a band's count of yes answers, for each count, worked out once.
    static const std::array<double, bandItems + 1> variances = [] {
        const double n = bandItems;
        const double nTilde = n + z95 * z95;
        std::array<double, bandItems + 1> all{};
        for (int yes = 0; yes <= bandItems; ++yes) {
            const double p = (yes + z95 * z95 / 2.0) / nTilde;
            all[std::size_t(yes)] = n * n * p * (1.0 - p) / nTilde;
        }
        return all;
    }();
    const auto countVariance = [](int yes) { return variances[std::size_t(yes)]; };
    VocabularyInterval result;
    double variance = 0;
    int bandsAbove = 0;
    for (int band = 1; band <= 5; ++band) {
        result.estimate += wordsPerYes * std::max(counts[band] - counts[0], 0);
        variance += countVariance(counts[band]);
        if (counts[band] > counts[0]) {
            ++bandsAbove;
        }
    }
    variance += double(bandsAbove) * bandsAbove * countVariance(counts[0]);
    result.standardError = wordsPerYes * std::sqrt(variance);
    const double half = z95 * result.standardError;
    result.words = {std::max(0.0, result.estimate - half),
                    std::min(double(allWords), result.estimate + half)};
    return result;
}

void BandReliability::add(const BandCounts& counts) {
    ++n_;
    double total = 0;
    for (int band = 1; band <= 5; ++band) {
        const double c = counts[band];
        sums_[band - 1] += c;
        squares_[band - 1] += c * c;
        total += c;
    }
    totalSum_ += total;
    totalSquares_ += total * total;
}

double BandReliability::variance(double sum, double squares) const {
    // Counts are small whole numbers, so these sums are exact and the difference is too.
    return (squares - sum * sum / n_) / (n_ - 1);
}

std::optional<double> BandReliability::alpha() const {
    if (n_ < 2) {
        return std::nullopt;
    }
    const double totalVariance = variance(totalSum_, totalSquares_);
    if (totalVariance <= 0.0) {
        return std::nullopt;
    }
    double bandVariances = 0;
    for (int i = 0; i < 5; ++i) {
        bandVariances += variance(sums_[i], squares_[i]);
    }
    return 5.0 / 4.0 * (1.0 - bandVariances / totalVariance);
}

std::optional<double> BandReliability::semWords() const {
    const auto a = alpha();
    if (!a) {
        return std::nullopt;
    }
    const double sd = std::sqrt(variance(totalSum_, totalSquares_));
    return wordsPerYes * sd * std::sqrt(std::max(0.0, 1.0 - *a));
}

namespace {

bool countsInRange(const BandCounts& counts) {
    return std::all_of(counts.begin(), counts.end(),
                       [](int c) { return c >= 0 && c <= bandItems; });
}

} // namespace

ExtraIndices computeExtraIndices(const BandCounts& counts) {
    ExtraIndices extra;
    if (!countsInRange(counts)) {
        return extra;
    }
    // The yes/no indices depend on the hits and the false alarms alone: worked out once for
    // every pair a test can give.
    struct OfRates {
        std::optional<double> isdt;
        std::optional<double> deltaM;
        double percentCorrect = 0;
    };
    static const auto table = [] {
        std::array<std::array<OfRates, bandItems + 1>, 5 * bandItems + 1> all{};
        for (int hits = 0; hits <= 5 * bandItems; ++hits) {
            for (int falseAlarms = 0; falseAlarms <= bandItems; ++falseAlarms) {
                const double h = hits / (5.0 * bandItems);
                const double f = falseAlarms / double(bandItems);
                all[std::size_t(hits)][std::size_t(falseAlarms)] = {isdt(h, f), deltaM(h, f),
                                                                    percentCorrect(h, f)};
            }
        }
        return all;
    }();
    const int hits = counts[1] + counts[2] + counts[3] + counts[4] + counts[5];
    const OfRates& rates = table[std::size_t(hits)][std::size_t(counts[0])];
    extra.isdt = rates.isdt;
    extra.deltaM = rates.deltaM;
    extra.percentCorrect = rates.percentCorrect;
    extra.interval = vocabularyInterval(counts);
    return extra;
}

} // namespace quorvel::report
