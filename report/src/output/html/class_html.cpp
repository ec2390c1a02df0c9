// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/html/class_html.h"

#include "output/html/html.h"
#include "text/format.h"
#include "text/html_escape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace quorvel::report {

namespace {

// Turns the figures of a group of results into HTML and SVG text: a score histogram, band means, a
// small profile of one result, summary tables and short lines of prose. The larger charts take a
// Chart for the coordinates and add elements from small string helpers, in painting order, so what
// is added later lies on top. The tables read their numbers from running summaries and leave cells
// empty where a summary has no values. The functions return finished fragments and keep no
// changing state between calls, so they can be called in any order. The style and the guide are
// fixed text to go into the same page.
constexpr int histogramTop = GroupStats::histogramBin * GroupStats::histogramBins;

// Leaves the decimal mark at formatFixed's default, so no CSV option reaches the coordinates; SVG
// numbers need a point.
std::string fixed(double value, int decimals) {
    return formatFixed(value, decimals);
}

// The frame of a chart: margins hold the tick labels and the plot area is what remains. A chart of
// 360 by 180 has a plot area 302 wide (360 - 40 - 18) and 136 high (180 - 16 - 28).
struct Chart {
    int width;
    int height;
    int left = 40;
    int right = 18;
    int top = 16;
    int bottom = 28;

    [[nodiscard]] int plotWidth() const { return width - left - right; }
    [[nodiscard]] int plotHeight() const { return height - top - bottom; }
    // Maps a share of the full height to an SVG y, which grows downwards: at height 180, share 0
    // gives 152, the base line, and share 1 gives 16. A bar's height is therefore y(0) minus
    // y(share).
    [[nodiscard]] double y(double fraction) const { return top + plotHeight() * (1.0 - fraction); }
};

// The label is escaped because it lands in an attribute, but cls is written as it is, so callers
// must pass a plain class name. The viewBox equals the pixel size, so one drawing unit is one
// pixel until a style resizes the image.
std::string svgOpen(int width, int height, std::string_view label, std::string_view cls = "") {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    if (!cls.empty()) {
        svg += " class=\"" + std::string(cls) + "\"";
    }
    return svg + " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
           "\" role=\"img\" aria-label=\"" + escapeHtml(label) + "\">";
}

std::string line(double x1, double y1, double x2, double y2, std::string_view cls) {
    return "<line class=\"" + std::string(cls) + "\" x1=\"" + fixed(x1, 1) + "\" y1=\"" +
           fixed(y1, 1) + "\" x2=\"" + fixed(x2, 1) + "\" y2=\"" + fixed(y2, 1) + "\"/>";
}

// The content is escaped here, so callers pass plain text; markup such as a sub element would show
// as literal characters.
std::string text(double x, double y, std::string_view anchor, std::string_view content) {
    return "<text x=\"" + fixed(x, 1) + "\" y=\"" + fixed(y, 1) + "\" text-anchor=\"" +
           std::string(anchor) + "\">" + escapeHtml(content) + "</text>";
}

// A title becomes a child element, which browsers show as a tooltip; without one the rect closes
// itself.
std::string rect(double x, double y, double w, double h, std::string_view cls,
                 std::string_view title) {
    std::string out = "<rect class=\"" + std::string(cls) + "\" x=\"" + fixed(x, 1) + "\" y=\"" +
                      fixed(y, 1) + "\" width=\"" + fixed(w, 1) + "\" height=\"" + fixed(h, 1) +
                      "\"";
    if (title.empty()) {
        return out + "/>";
    }
    return out + "><title>" + escapeHtml(title) + "</title></rect>";
}

// One row of the summary table. The pointer to member lets a single loop read a different
// RunningSummary of the group for each row. The label is written to the page unescaped, since it
// may hold markup.
struct Measure {
    std::string_view label;
    int decimals;
    const RunningSummary GroupStats::*values;
};

} // namespace

// Finds the smallest step of the form 1, 2 or 5 times a power of ten whose given number of ticks
// reaches the largest value. For largest 23 and 5 ticks, steps 1 and 2 reach only 5 and 10, while
// 5 reaches 25, so the result is 5.
int roundStep(int largest, int ticks) {
    // Raising both to at least 1 makes an empty chart yield a step of 1, never 0; histogramSvg
    // divides by the step.
    largest = std::max(largest, 1);
    ticks = std::max(ticks, 1);
    for (int power = 1;; power *= 10) {
        for (const int factor : {1, 2, 5}) {
            const int step = factor * power;
            // The product is taken in long long, since a large step times the ticks can exceed an
            // int.
            if (static_cast<long long>(step) * ticks >= largest) {
                return step;
            }
        }
        if (power > 100'000'000) {
            return power * 10;
        }
    }
}

std::string histogramSvg(const GroupStats& group) {
    const auto& bins = group.histogram;
    // At least 1, so that a group with no scores still gets an axis and the divisions by top below
    // are not by zero.
    const int most = std::max(1, *std::max_element(bins.begin(), bins.end()));
    const int step = roundStep(most);
    // Rounds the tallest bin up to a whole number of steps, so the highest grid line is at the top
    // of the plot: 23 with step 5 gives 27 / 5 * 5 = 25 in integer division.
    const int top = (most + step - 1) / step * step;

    const Chart chart{360, 180};
    std::string svg = svgOpen(chart.width, chart.height, "Histogram of adjusted scores");
    for (int tick = 0; tick <= top; tick += step) {
        const double y = chart.y(static_cast<double>(tick) / top);
        svg += line(chart.left, y, chart.left + chart.plotWidth(), y, "grid");
        svg += text(chart.left - 5, y + 4, "end", std::to_string(tick));
    }
    const double binWidth = static_cast<double>(chart.plotWidth()) / GroupStats::histogramBins;
    for (int i = 0; i < GroupStats::histogramBins; ++i) {
        // An empty bin draws nothing, but its place stays free because x is worked out from i.
        if (bins[i] == 0) {
            continue;
        }
        const double y = chart.y(static_cast<double>(bins[i]) / top);
        // The range shown in the tooltip. A bin's label ends 50 below the start of the next, so
        // neighbouring labels share no score, while the last bin runs up to histogramTop itself.
        const int from = i * GroupStats::histogramBin;
        const int to = i == GroupStats::histogramBins - 1 ? histogramTop
                                                          : from + GroupStats::histogramBin - 50;
        // One unit is left free on each side of the bar, which makes a gap of two between
        // neighbours.
        svg += rect(chart.left + i * binWidth + 1, y, binWidth - 2, chart.y(0) - y, "band",
                    std::to_string(from) + "\u2013" + std::to_string(to) + ": " +
                        std::to_string(bins[i]));
    }
    // The axis is added after the bars, so it is painted over their feet.
    const double base = chart.y(0);
    svg += line(chart.left, base, chart.left + chart.plotWidth(), base, "axis");
    for (int score = 0; score <= histogramTop; score += 1000) {
        // Dividing by a double keeps the fraction; with integers the marks would drift from the
        // bars, which are placed in double.
        const double x = chart.left + chart.plotWidth() * score / double(histogramTop);
        svg += line(x, base, x, base + 4, "axis");
        svg += text(x, base + 16, "middle", std::to_string(score));
    }
    return svg + "</svg>";
}

// Draws the mean share per band from sums: shareSums divided by the number of profiled results.
// With none profiled the bars have no height and no percentage above them, but the scale and band
// names are still drawn.
std::string bandMeansSvg(const GroupStats& group) {
    const int n = group.profiled;
    const Chart chart{260, 180};
    std::string svg = svgOpen(chart.width, chart.height,
                              "Mean share of yes answers per band and false-alarm rate");
    // The scale is fixed at 0 to 100 %, not fitted to the data, so the charts of different groups
    // can be compared by eye.
    for (int pct = 0; pct <= 100; pct += 25) {
        const double y = chart.y(pct / 100.0);
        svg += line(chart.left, y, chart.left + chart.plotWidth(), y, "grid");
        svg += text(chart.left - 5, y + 4, "end", std::to_string(pct) + "%");
    }
    // Five bands, a gap, then the control band.
    const double slot = chart.plotWidth() / 6.6;
    const auto& labels = levelLabels;
    for (int i = 0; i < 6; ++i) {
        // Positions 0 to 4 show levels 1 to 5, and the last position shows level 0, the control
        // band.
        const int level = i < 5 ? i + 1 : 0;
        // The control band starts at 5.6 slots instead of 5, and its slot ends at 6.6, the right
        // edge of the plot. Each bar takes the middle 0.7 of its slot, with 0.15 free on either
        // side, so x + 0.35 slots is its centre, where the texts are anchored.
        const double x = chart.left + slot * (i < 5 ? i : 5.6) + slot * 0.15;
        const double mean = n > 0 ? group.shareSums[level] / n : 0.0;
        const double y = chart.y(mean);
        const std::string percent = fixed(mean * 100.0, 0) + "%";
        svg += rect(x, y, slot * 0.7, chart.y(0) - y, level == 0 ? "err" : "band",
                    std::string(labels[level]) + ": " + percent);
        if (n > 0) {
            svg += text(x + slot * 0.35, y - 4, "middle", percent);
        }
        svg += text(x + slot * 0.35, chart.y(0) + 16, "middle", labels[level]);
    }
    svg += line(chart.left, chart.y(0), chart.left + chart.plotWidth(), chart.y(0), "axis");
    return svg + "</svg>";
}

std::string summaryTableHtml(const GroupStats& group) {
    // The label "% correct" also serves as the key by which the loop below picks the scale of 100,
    // so rewording it here means changing that comparison as well.
    static const std::array<Measure, 9> measures = {
        Measure{"Raw score", 0, &GroupStats::raw},
        Measure{"Adjusted score", 0, &GroupStats::adjusted},
        Measure{"h \u2212 f", 3, &GroupStats::hMinusF},
        Measure{"cfg", 3, &GroupStats::cfg},
        Measure{"I<sub>SDT</sub>", 3, &GroupStats::isdt},
        Measure{"\u0394m", 3, &GroupStats::deltaM},
        Measure{"% correct", 1, &GroupStats::percentCorrect},
        Measure{"A\u2032", 3, &GroupStats::aPrime},
        Measure{"d\u2032", 2, &GroupStats::dPrime},
    };
    std::string html = "<table class=\"summary\"><thead><tr><th class=\"text\">Score</th><th>n</th>"
                       "<th>Mean</th><th>SD</th><th>Min</th><th>Max</th></tr></thead><tbody>";
    for (const Measure& m : measures) {
        const Summary s = (group.*m.values).summary();
        // Percent correct is kept as a share and shown as a percentage.
        const double scale = m.label == "% correct" ? 100.0 : 1.0;
        html += "<tr><td>" + std::string(m.label) + "</td><td>" + std::to_string(s.count) + "</td>";
        // A standard deviation needs two values, so a single one shows a dash in its place. With
        // no values at all, four empty cells keep the row at six columns.
        if (s.count > 0) {
            html += "<td>" + fixed(s.mean * scale, m.decimals) + "</td><td>" +
                    (s.count > 1 ? fixed(s.sd * scale, m.decimals) : std::string("\u2013")) +
                    "</td><td>" + fixed(s.min * scale, m.decimals) + "</td><td>" +
                    fixed(s.max * scale, m.decimals) + "</td>";
        } else {
            html += "<td></td><td></td><td></td><td></td>";
        }
        html += "</tr>";
    }
    return html + "</tbody></table>";
}

// Joins the parts with semicolons. The remark that invalid results are included appears only when
// nothing was excluded, so the line never says both.
std::string countsLine(const GroupStats& group, bool invalidIncluded) {
    std::string out = countOf(group.results, "result", "results");
    if (group.excluded > 0) {
        out += "; " + std::to_string(group.excluded) + " left out of the summaries";
    } else if (invalidIncluded) {
        out += "; invalid results included";
    }
    if (group.warnings > 0) {
        out += "; " + countOf(group.warnings, "warning", "warnings");
    }
    return out;
}

// Gives one of three sentences: too few results, totals that do not vary, or the figures. The
// order matters, because a small group is turned away before alpha and the error of measurement
// are asked for.
std::string reliabilityLine(const GroupStats& group) {
    const BandReliability& r = group.reliability;
    if (!r.enough()) {
        return "<p class=\"reliability\">Reliability: not shown for fewer than " +
               std::to_string(BandReliability::minimumResults) + " results with indices (" +
               std::to_string(r.count()) + " here).</p>";
    }
    const auto alpha = r.alpha();
    const auto sem = r.semWords();
    // Both values may be absent and are dereferenced below, so either one missing ends here.
    if (!alpha || !sem) {
        return "<p class=\"reliability\">Reliability: the totals do not vary, so Cronbach's "
               "&#945; is not defined.</p>";
    }
    return "<p class=\"reliability\">Raw score, five bands as parts (n = " +
           std::to_string(r.count()) + "): Cronbach's &#945; = " + fixed(*alpha, 2) +
           ", standard error of measurement &#8776; " + fixed(*sem, 0) +
           " words of the raw score. For the adjusted score, see the item records' split-half "
           "reliability.</p>";
}

std::string bandProfileSvg(const BandCounts& counts) {
    // Drawn on a grid of whole pixels with three paths, since the table may hold many rows.
    constexpr int width = 84;
    constexpr int height = 26;
    constexpr int base = 24; // the bars stand on this line and are at most 22 high
    // Turns a share into a whole pixel row: 0 gives 24, the base, 0.5 gives 13 and 1 gives 2.
    const auto y = [](double share) { return static_cast<int>(std::lround(base - 22.0 * share)); };
    std::string label = "Yes per band with 95% intervals:";
    const auto& names = levelLabels;
    std::string bars;
    std::string err;
    std::string whiskers;
    for (int i = 0; i < 6; ++i) {
        const int level = i < 5 ? i + 1 : 0;
        // The title states the count as recorded, while the drawing uses it clamped to 0 to 20: a
        // count of 23 would read 23/20 beside a full bar.
        label += " " + std::string(names[level]) + " " + std::to_string(counts[level]) + "/20";
        const int yes = std::clamp(counts[level], 0, 20);
        // Bars are 8 wide and start 13 apart, at 2, 15, 28, 41 and 54; the extra 3 puts the
        // control bar at 70, so it ends at 78, inside the width of 84.
        const int x = 2 + i * 13 + (i == 5 ? 3 : 0);
        // For 10 yes answers in the first band, top is 13 and the path reads M2 24V13h8V24z: up
        // from the base, across, down and closed.
        const int top = y(yes / 20.0);
        (level == 0 ? err : bars) += "M" + std::to_string(x) + " " + std::to_string(base) + "V" +
                                     std::to_string(top) + "h8V" + std::to_string(base) + "z";
        // The interval is taken from the clamped count, so yes never exceeds the 20 trials. The
        // whisker stands at x + 4, the middle of the bar, and runs from the high end down to the
        // low end.
        const Range interval = wilsonInterval(yes, 20);
        whiskers += "M" + std::to_string(x + 4) + " " + std::to_string(y(interval.high)) + "V" +
                    std::to_string(y(interval.low));
    }
    // The whiskers follow the bars so that they stay visible on top of them. The axis path repeats
    // the width as a literal 84, so a change of width has to be made there too.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"profile\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" role=\"img\"><title>" + escapeHtml(label) + "</title><path class=\"band\" d=\"" +
           bars + "\"/><path class=\"err\" d=\"" + err + "\"/><path class=\"whisker\" d=\"" +
           whiskers + "\"/><path class=\"axis\" d=\"M0 24.5H84\"/></svg>";
}

// One row per language, with its lists joined by commas. Names come from the data and are escaped,
// each list name by itself before joining. Results counts everything in the group, while Counted
// comes from the group's counted().
std::string languageTableHtml(const std::vector<ClassReport::LanguageGroup>& languages) {
    std::string html =
        "<table class=\"summary languages\"><thead><tr><th class=\"text\">Language</th>"
        "<th class=\"text\">Lists</th><th>Results</th><th>Counted</th><th>Adjusted mean</th>"
        "<th>SD</th><th>Min</th><th>Max</th><th>I<sub>SDT</sub> mean</th></tr></thead><tbody>";
    for (const ClassReport::LanguageGroup& row : languages) {
        const GroupStats& g = row.stats;
        const Summary adjusted = g.adjusted.summary();
        const Summary isdtSummary = g.isdt.summary();
        std::string lists;
        for (std::size_t i = 0; i < row.lists.size(); ++i) {
            lists += (i == 0 ? "" : ", ") + escapeHtml(row.lists[i]);
        }
        // A group without a language still gets a row, under a placeholder name, so its results do
        // not vanish from the table.
        html += "<tr><td>" +
                escapeHtml(row.language.empty() ? std::string("(no list name)") : row.language) +
                "</td><td class=\"text\">" + lists + "</td><td>" + std::to_string(g.results) +
                "</td><td>" + std::to_string(g.counted()) + "</td>";
        // As in the summary table, one value shows a dash for the SD and none leaves four cells
        // empty.
        if (adjusted.count > 0) {
            html += "<td>" + fixed(adjusted.mean, 0) + "</td><td>" +
                    (adjusted.count > 1 ? fixed(adjusted.sd, 0) : std::string("\u2013")) +
                    "</td><td>" + fixed(adjusted.min, 0) + "</td><td>" + fixed(adjusted.max, 0) +
                    "</td>";
        } else {
            html += "<td></td><td></td><td></td><td></td>";
        }
        // This index has its own count, so its cell can be empty while the adjusted score is
        // filled, or the reverse.
        html +=
            "<td>" + (isdtSummary.count > 0 ? fixed(isdtSummary.mean, 3) : std::string()) + "</td>";
        // No reliability here: a language pools the versions of a list, which are different
        // tests.
        html += "</tr>";
    }
    return html + "</tbody></table>";
}

// The view points at a string literal, which lives as long as the program. The rules use the
// variables --flag and --err without setting them, so another style on the page has to define
// them. Class names such as reliability, profile and whisker must match those written by the
// functions above.
std::string_view classStyle() {
    return R"css(
h2.class { border-bottom-color: #1d2430; }
.reliability { font-size: 12px; color: #3a4350; margin: 4px 0 0; }
table.candidates tr.invalid td { background: #fbe3e1; }
table.candidates tr.warning td { background: var(--flag); }
.badge.invalid { border-color: #b3261e; color: #8c1d18; }
.badge.warning { border-color: var(--err); color: #8a4b0f; }
.differs { color: #8c1d18; font-weight: 600; }
svg.profile { vertical-align: middle; }
svg.profile .band, svg.profile .err { opacity: 0.55; }
table.candidates td.name { white-space: nowrap; }
svg .whisker { stroke: #1d2430; stroke-width: 1.2; fill: none; }
svg.profile .axis { fill: none; }
.guide { font-size: 13px; max-width: 60em; }
.skipped { font-size: 12px; }
.skipped td, .skipped th { text-align: left; }
)css";
}

// Finished HTML with entities and tags, to be inserted without escaping. Its numbers are plain
// prose: the 10 results for reliability do not follow BandReliability::minimumResults, which
// reliabilityLine prints, and the 20 words per band do not follow the 20 in bandProfileSvg, so a
// change to either must be carried over by hand.
std::string_view indexGuideHtml() {
    return R"html(<section class="guide"><h2>Which figure to use</h2>
<p><b>For a teacher</b>, the adjusted score is the figure to read: it estimates how many of the 5000 most frequent words a candidate knows, and the range beside it is its 95&#160;% margin of error, which is wide because each band is sampled with only 20 words. Two candidates differ when their scores are more than 1.96 &#215; &#8730;(SE&#8321;&#178; + SE&#8322;&#178;) apart, SE being each range's half-width divided by 1.96; their ranges may then overlap a little. <b>For research</b>, report the hit rate h and the false-alarm rate f with one index that corrects for guessing and response style: I<sub>SDT</sub> allows for each candidate's readiness to say yes, which matters when false-alarm rates differ between candidates; &#916;m punishes false alarms harder; percent correct, (h + (1 &#8722; f)) / 2, is the figure other yes/no tests give, for comparison with their results. h &#8722; f and cfg are simple corrections that treat every yes to a control item as a guess; A&#8242; and d&#8242; are the general signal-detection measures. Whatever the choice, report the same index for every group and say which.</p>
<p><b>d&#8242; at the edges.</b> d&#8242; needs rates strictly between 0 and 1, so 0.5 is added to each count and 1 to each number of items. With 100 words but only 20 control items this does not treat both sides alike: every answer yes gives h* = 100.5/101 and f* = 20.5/21, d&#8242; = +0.60, and every answer no gives d&#8242; = &#8722;0.60, although neither says anything about vocabulary. Such results are marked invalid and left out of the summaries unless <code>--include-invalid</code> is given.</p>
<p><b>Reliability.</b> For each list, Cronbach's &#945; treats the five bands as five parts of the raw score and asks how consistently they rank the candidates; the standard error of measurement, SD &#215; &#8730;(1 &#8722; &#945;), is the typical distance between a raw score and the candidate's true raw score, in words. It is about the raw score only, is shown only for a list with 10 or more valid results, and never for a class or a language, which may mix lists that are different tests. The bands differ in difficulty by design, so &#945; is a lower bound. With item records (<code>--items</code>), the split-half reliability of the raw score, the adjusted score and the right answers is given per list, each with its SEM in the unit of that score; it is the better figure. For a single candidate, the interval beside the score is the better guide; asking for ranges that do not overlap, instead of the rule above, would miss many real differences.</p>
</section>)html";
}

} // namespace quorvel::report
