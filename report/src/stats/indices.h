// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quorvel/scores.h"

#include <optional>

namespace quorvel::report {

inline constexpr int itemsPerBand = gaugeMaximum;
inline constexpr int wordItems = 5 * itemsPerBand; // the bands 1k to 5k
inline constexpr int controlItems = itemsPerBand;  // the control band
inline constexpr int defaultMaxFalseAlarms = 5;

// The two scores as the test computes them from the counts (quorvel::scoresOf).
using quorvel::Scores;

// The inverse of the standard normal distribution function, for 0 < p < 1: Acklam's rational
// approximation refined by one Halley step, accurate to about 1e-15.
[[nodiscard]] double inverseNormal(double p);

// (h - f) / (1 - f); none when f = 1.
[[nodiscard]] std::optional<double> correctionForGuessing(double h, double f);

// A' = 0.5 + sign(h - f) ((h - f)^2 + |h - f|) / (4 max(h, f) - 4 h f); 0.5 when h = f.
[[nodiscard]] double aPrime(double h, double f);

// d' = z(h*) - z(f*) with the log-linear correction h* = (hits + 0.5) / (100 + 1) and
// f* = (false alarms + 0.5) / (20 + 1).
[[nodiscard]] double dPrime(int hits, int falseAlarms);

struct Indices {
    int hits = 0;        // t1 + ... + t5
    int falseAlarms = 0; // t0
    double h = 0;        // hits / 100
    double f = 0;        // false alarms / 20
    double hMinusF = 0;
    std::optional<double> cfg;
    double aPrime = 0;
    double dPrime = 0;
    int vocabulary = 0; // words out of 5000: the adjusted score
};

// The indices of one result; none when a count lies outside 0..20, where rates mean nothing.
[[nodiscard]] std::optional<Indices> computeIndices(const Counts& counts);
// The same, for counts whose scores the caller has worked out already.
[[nodiscard]] std::optional<Indices> computeIndices(const Counts& counts, const Scores& scores);

} // namespace quorvel::report
