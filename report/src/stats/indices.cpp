// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/indices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace quorvel::report {

double inverseNormal(double p) {
    if (!(p > 0.0 && p < 1.0)) {
        if (p == 0.0) {
            return -HUGE_VAL;
        }
        if (p == 1.0) {
            return HUGE_VAL;
        }
        return std::nan("");
    }
    // P. J. Acklam's rational approximations for the central region and the lower tail
    // (relative error below 1.15e-9) ...
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                   -2.759285104469687e+02, 1.383577518672690e+02,
                                   -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                   -1.556989798598866e+02, 6.680131188771972e+01,
                                   -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                   -2.400758277161838e+00, -2.549732539343734e+00,
                                   4.374664141464968e+00,  2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                   2.445134137142996e+00, 3.754408661907416e+00};
    constexpr double low = 0.02425;

    // 1 - p is exact for p above one half, and the lower half is where Phi(x) - p below can be
    // computed without cancellation.
    if (p > 0.5) {
        return -inverseNormal(1.0 - p);
    }
    double x = 0;
    if (p < low) {
        const double q = std::sqrt(-2.0 * std::log(p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
            ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
    } else {
        const double q = p - 0.5;
        const double r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
    }
    // ... then one step of Halley's method on Phi(x) - p, which brings it to full precision.
    const double e = 0.5 * std::erfc(-x / std::numbers::sqrt2) - p;
    const double u = e * std::sqrt(2.0 * std::numbers::pi) * std::exp(x * x / 2.0);
    return x - u / (1.0 + x * u / 2.0);
}

std::optional<double> correctionForGuessing(double h, double f) {
    if (f >= 1.0) {
        return std::nullopt;
    }
    return (h - f) / (1.0 - f);
}

double aPrime(double h, double f) {
    if (h == f) {
        return 0.5;
    }
    const double diff = h - f;
    const double sign = diff > 0 ? 1.0 : -1.0;
    return 0.5 + sign * (diff * diff + std::abs(diff)) / (4.0 * std::max(h, f) - 4.0 * h * f);
}

namespace {

double zOfRate(int count, int items) {
    return inverseNormal((count + 0.5) / (items + 1));
}

// z of every corrected rate a test can give, worked out once.
template <int Items> const std::array<double, Items + 1>& zTable() {
    static const std::array<double, Items + 1> table = [] {
        std::array<double, Items + 1> z{};
        for (int count = 0; count <= Items; ++count) {
            z[static_cast<std::size_t>(count)] = zOfRate(count, Items);
        }
        return z;
    }();
    return table;
}

} // namespace

double dPrime(int hits, int falseAlarms) {
    const double zHits = hits >= 0 && hits <= wordItems
                             ? zTable<wordItems>()[static_cast<std::size_t>(hits)]
                             : zOfRate(hits, wordItems);
    const double zFalseAlarms = falseAlarms >= 0 && falseAlarms <= controlItems
                                    ? zTable<controlItems>()[static_cast<std::size_t>(falseAlarms)]
                                    : zOfRate(falseAlarms, controlItems);
    return zHits - zFalseAlarms;
}

namespace {

Indices indicesOf(int hits, int falseAlarms) {
    Indices ix;
    ix.hits = hits;
    ix.falseAlarms = falseAlarms;
    ix.h = static_cast<double>(ix.hits) / wordItems;
    ix.f = static_cast<double>(ix.falseAlarms) / controlItems;
    ix.hMinusF = ix.h - ix.f;
    ix.cfg = correctionForGuessing(ix.h, ix.f);
    ix.aPrime = aPrime(ix.h, ix.f);
    ix.dPrime = dPrime(ix.hits, ix.falseAlarms);
    return ix;
}

} // namespace

std::optional<Indices> computeIndices(const Counts& counts) {
    return computeIndices(counts, scoresOf(counts));
}

std::optional<Indices> computeIndices(const Counts& counts, const Scores& scores) {
    if (std::any_of(counts.begin(), counts.end(),
                    [](int c) { return c < 0 || c > itemsPerBand; })) {
        return std::nullopt;
    }
    // All but the vocabulary depend on the hits and false alarms alone: 101 x 21 pairs, each
    // worked out once.
    static const auto table = [] {
        std::array<std::array<Indices, controlItems + 1>, wordItems + 1> all{};
        for (int hits = 0; hits <= wordItems; ++hits) {
            for (int falseAlarms = 0; falseAlarms <= controlItems; ++falseAlarms) {
                all[static_cast<std::size_t>(hits)][static_cast<std::size_t>(falseAlarms)] =
                    indicesOf(hits, falseAlarms);
            }
        }
        return all;
    }();
    const int hits = counts[1] + counts[2] + counts[3] + counts[4] + counts[5];
    Indices ix = table[static_cast<std::size_t>(hits)][static_cast<std::size_t>(counts[0])];
    ix.vocabulary = static_cast<int>(scores.adjusted);
    return ix;
}

} // namespace quorvel::report
