// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The parts of the HTML page that show a group of results (a list within a class, a class, a
// language) and the figures added for classes and research: charts, summary tables, the band
// profile of one candidate, the reliability line and the guide to the indices.

#include "analysis/class_report.h"
#include "analysis/class_view.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::report {

// A round step for an axis that must reach `largest` in about `ticks` steps: 1, 2 or 5 times a
// power of ten.
[[nodiscard]] int roundStep(int largest, int ticks = 5);

// Bars of the adjusted scores in steps of 250, with ticks on round numbers.
[[nodiscard]] std::string histogramSvg(const GroupStats& group);

// The mean share of yes per band 1k..5k and the false-alarm rate.
[[nodiscard]] std::string bandMeansSvg(const GroupStats& group);

// Count, mean, SD, minimum and maximum of every score and index, over the counted results.
[[nodiscard]] std::string summaryTableHtml(const GroupStats& group);

// "24 results; 2 invalid left out" and the like, for a group's heading.
[[nodiscard]] std::string countsLine(const GroupStats& group, bool invalidIncluded);

// Cronbach's alpha and the SEM of a group, or why they are not shown.
[[nodiscard]] std::string reliabilityLine(const GroupStats& group);

// One candidate's share of yes per band with its 95 % interval, and the false-alarm rate: a
// small picture for a table cell.
[[nodiscard]] std::string bandProfileSvg(const BandCounts& counts);

// One row per language, over every class: the two versions of a list pooled.
[[nodiscard]] std::string
languageTableHtml(const std::vector<ClassReport::LanguageGroup>& languages);

// The style the parts above need, to add to the page's.
[[nodiscard]] std::string_view classStyle();

// What each index is for and which to report; the d' edge; what alpha can and cannot say.
[[nodiscard]] std::string_view indexGuideHtml();

} // namespace quorvel::report
