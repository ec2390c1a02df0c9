// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/class_report.h"
#include "output/html/class_html.h"
#include "output/xlsx/workbook_report.h"

#include <gtest/gtest.h>

using namespace quorvel::report;

namespace {

// A result with these counts and flags (whatever the counts would give).
Record result(std::string_view cls, std::string_view list, std::array<int, 5> bands, int controls,
              Flags marks = {}) {
    ResultLine line;
    line.listName = list;
    // The controls come first in the counts, ahead of the five bands, although this helper takes
    // them last.
    line.counts = {controls, bands[0], bands[1], bands[2], bands[3], bands[4]};
    Record r = recordOf(std::string(cls), 1, std::move(line));
    // Replaces the flags that recordOf set. The standing is then worked out again from the same
    // marks, so that the two agree.
    r.flags = marks;
    r.standing = standing(marks);
    return r;
}

// Unlike result(), keeps the flags and standing that recordOf gives; the first of the six counts
// is the controls.
Record clean(const BandCounts& counts) {
    ResultLine line;
    line.counts = counts;
    return recordOf("dat.txt", 1, std::move(line));
}

} // namespace

// Five results go in: four for room12 and one for room14. One is invalid and one joined, both in
// room12, so each total below can be followed by hand.
TEST(ClassReport, GroupsByClassThenListAndPoolsLanguages) {
    ClassReport report(false);
    report.add(result("room12/quorvel_dat.txt", "English 5K", {10, 8, 6, 4, 2}, 0));
    report.add(result("room12/quorvel_dat.txt",
                      "Fran\xC3\xA7"
                      "ais 5K",
                      {12, 10, 8, 6, 4}, 1));
    report.add(result("room14/quorvel_dat.txt",
                      "Fran\xC3\xA7"
                      "ais 5Kv",
                      {14, 12, 10, 8, 6}, 0));
    // A second English result in the same class: it joins the existing list group, and its flags,
    // not its counts, are what leave it out.
    report.add(result("room12/quorvel_dat.txt", "English 5K", {20, 20, 20, 20, 20}, 20,
                      {.allYes = true, .manyFalseAlarms = true}));
    report.add(result("room12/quorvel_dat.txt",
                      "Fran\xC3\xA7"
                      "ais 5Kv",
                      {9, 9, 9, 9, 9}, 2, {.joined = true}));

    ASSERT_EQ(report.classes().size(), 2U);
    const auto& room12 = report.classes()[0];
    EXPECT_EQ(room12.label, "room12/quorvel_dat.txt");
    ASSERT_EQ(room12.lists.size(), 3U);
    EXPECT_EQ(room12.lists[0].list, "English 5K");
    // Excluded results still count in results, but not in the score summaries: two were added
    // here, and one reaches adjusted.
    EXPECT_EQ(room12.lists[0].stats.results, 2);
    EXPECT_EQ(room12.lists[0].stats.excluded, 1);
    EXPECT_EQ(room12.lists[0].stats.adjusted.summary().count, 1);
    // The all-yes result is invalid; the one from a joined line waits to be checked.
    EXPECT_EQ(room12.stats.results, 4);
    EXPECT_EQ(room12.stats.excluded, 2);
    EXPECT_EQ(report.invalidLeftOut(), 1);
    EXPECT_EQ(report.joinedLeftOut(), 1);
    EXPECT_EQ(report.classes()[1].label, "room14/quorvel_dat.txt");

    // Both versions of French, from both rooms, make one language.
    ASSERT_EQ(report.languages().size(), 2U);
    EXPECT_EQ(report.languages()[0].language, "English");
    const auto& french = report.languages()[1];
    EXPECT_EQ(french.language, "Fran\xC3\xA7"
                               "ais");
    // One 5K and two 5Kv results; the joined 5Kv one is left out, which leaves 2 counted. The list
    // names appear once each, although 5Kv was added twice.
    EXPECT_EQ(french.stats.results, 3);
    EXPECT_EQ(french.stats.counted(), 2);
    EXPECT_EQ(french.lists, (std::vector<std::string>{"Fran\xC3\xA7"
                                                      "ais 5K",
                                                      "Fran\xC3\xA7"
                                                      "ais 5Kv"}));
    EXPECT_EQ(report.all().results, 5);
    EXPECT_EQ(report.all().excluded, 2);
}

TEST(ClassReport, JoinedResultsCountAsWarningsWhenAskedFor) {
    // The second argument lets joined results count; the first still keeps invalid ones out.
    ClassReport report(false, true);
    report.add(result("a", "English 5K", {9, 9, 9, 9, 9}, 2, {.joined = true}));
    // Both joined and invalid: it stays out and is counted under invalid alone, so joinedLeftOut()
    // remains 0.
    report.add(result("a", "English 5K", {0, 0, 0, 0, 0}, 0, {.allNo = true, .joined = true}));
    EXPECT_EQ(report.all().counted(), 1);
    EXPECT_EQ(report.all().warnings, 1);
    EXPECT_EQ(report.invalidLeftOut(), 1);
    EXPECT_EQ(report.joinedLeftOut(), 0);
}

TEST(ClassReport, InvalidResultsCountWhenAskedFor) {
    ClassReport report(true);
    report.add(result("a", "English 5K", {10, 8, 6, 4, 2}, 0));
    report.add(result("a", "English 5K", {0, 0, 0, 0, 0}, 0, {.allNo = true}));
    EXPECT_EQ(report.all().excluded, 0);
    EXPECT_EQ(report.all().adjusted.summary().count, 2);
    // 30 hits at 50 points each give 1500 and the all-no result gives 0, so the mean is 750.
    EXPECT_DOUBLE_EQ(report.all().adjusted.summary().mean, 750.0);
    // Every answer no gives d' = -0.60: in the means only when invalid results are included.
    EXPECT_NEAR(report.all().dPrime.summary().min, -0.5976, 1e-3);
}

TEST(ClassReport, ManyListNamesArePooledBeyondTheLimit) {
    ClassReport report(false);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 3 * ClassReport::maximumGroups; ++i) {
        // The number stands before " 5K", so each name makes a new language as well as a new list,
        // and both limits are reached.
        names.push_back("List" + std::to_string(i) + " 5K");
    }
    for (const auto& name : names) {
        report.add(result("a", name, {10, 8, 6, 4, 2}, 0));
    }
    // The group for other lists takes up one of the maximumGroups places and stands last. The
    // total further down shows that pooling loses no result.
    EXPECT_EQ(report.classes()[0].lists.size(), ClassReport::maximumGroups);
    EXPECT_EQ(report.classes()[0].lists.back().list, ClassReport::otherLists);
    EXPECT_EQ(report.languages().size(), ClassReport::maximumGroups);
    EXPECT_EQ(report.all().results, int(names.size()));
}

TEST(ClassReport, SheetTitleIsTheFolderOfAStandardDataFile) {
    // The file name is dropped only when it is the standard one and has a folder before it;
    // otherwise the label stays as it is.
    EXPECT_EQ(classSheetTitle("room12/quorvel_dat.txt"), "room12");
    EXPECT_EQ(classSheetTitle("term2/room12/quorvel_dat.txt"), "term2/room12");
    EXPECT_EQ(classSheetTitle("quorvel_dat.txt"), "quorvel_dat.txt");
    EXPECT_EQ(classSheetTitle("class4b.txt"), "class4b.txt");
}

TEST(ClassHtml, HistogramTicksAreRound) {
    // The expected steps are 1, 2 or 5 times a power of ten, the smallest that needs at most five
    // steps to reach the value. For 1117, 200 would need six, so the step is 500. Zero still gives
    // 1.
    EXPECT_EQ(roundStep(1), 1);
    EXPECT_EQ(roundStep(5), 1);
    EXPECT_EQ(roundStep(6), 2);
    EXPECT_EQ(roundStep(10), 2);
    EXPECT_EQ(roundStep(11), 5);
    EXPECT_EQ(roundStep(24), 5);
    EXPECT_EQ(roundStep(26), 10);
    EXPECT_EQ(roundStep(1117), 500);
    EXPECT_EQ(roundStep(0), 1);
    GroupStats g;
    for (int i = 0; i < 1117; ++i) {
        // Equal counts put all 1117 results in one bar, so the axis must run to 1500, the next
        // multiple of 500. A plain fifth of 1117 would give ticks such as 224.
        g.add(clean({0, 10, 10, 10, 10, 10}), true);
    }
    const std::string svg = histogramSvg(g);
    EXPECT_NE(svg.find(">500</text>"), std::string::npos);
    EXPECT_NE(svg.find(">1500</text>"), std::string::npos);
    EXPECT_EQ(svg.find(">224</text>"), std::string::npos);
}

TEST(ClassHtml, ReliabilityIsShownFromTenResults) {
    GroupStats g;
    for (int i = 0; i < 9; ++i) {
        // The counts differ from result to result because Cronbach's alpha divides by the variance
        // of the totals, which would be zero for equal ones.
        g.add(clean({0, 10 + i, 8 + i, 6 + i / 2, 4, 2 + i % 3}), true);
    }
    EXPECT_NE(reliabilityLine(g).find("not shown for fewer than 10"), std::string::npos);
    g.add(clean({0, 19, 18, 12, 4, 2}), true);
    EXPECT_NE(reliabilityLine(g).find("Cronbach's &#945; = "), std::string::npos);
    EXPECT_NE(countsLine(g, false).find("10 results"), std::string::npos);
}
