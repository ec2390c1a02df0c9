// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/item_analysis.h"

#include "quorvel/scores.h"
#include "stats/measures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace quorvel::report {

namespace {
constexpr int itemsPerLine = 6; // one set: an item of each band and a control item
constexpr double wordsPerYes = 50;
} // namespace

namespace {
// Pearson's correlation of the first n values of x and y; none when either does not vary.
template <typename X, typename Y>
std::optional<double> correlation(std::span<X> x, std::span<Y> y, std::size_t n) {
    double meanX = 0;
    double meanY = 0;
    for (std::size_t i = 0; i < n; ++i) {
        meanX += x[i];
        meanY += y[i];
    }
    meanX /= double(n);
    meanY /= double(n);
    double sxy = 0;
    double sxx = 0;
    double syy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = x[i] - meanX;
        const double dy = y[i] - meanY;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    if (sxx <= 1e-12 || syy <= 1e-12) {
        return std::nullopt;
    }
    return sxy / std::sqrt(sxx * syy);
}
} // namespace

std::optional<double> pointBiserial(std::span<const int> answers, std::span<const double> scores) {
    const std::size_t n = std::min(answers.size(), scores.size());
    if (n < 2) {
        return std::nullopt;
    }
    return correlation(answers, scores, n);
}

std::optional<SplitHalf> splitHalf(std::span<const double> firstHalf,
                                   std::span<const double> secondHalf,
                                   std::span<const double> whole) {
    const std::size_t n = std::min({firstHalf.size(), secondHalf.size(), whole.size()});
    if (n < 2) {
        return std::nullopt;
    }
    const std::optional<double> r = correlation(firstHalf, secondHalf, n);
    if (!r) {
        return std::nullopt;
    }
    double mean = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mean += whole[i];
    }
    mean /= double(n);
    double sww = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sww += (whole[i] - mean) * (whole[i] - mean);
    }
    SplitHalf result;
    result.halfCorrelation = *r;
    result.reliability = *r <= -1 ? -1 : 2 * *r / (1 + *r);
    const double sd = std::sqrt(sww / double(n - 1));
    result.sem = sd * std::sqrt(std::clamp(1 - result.reliability, 0.0, 1.0));
    return result;
}

HalfScores halfScores(const ItemTest& test) {
    // Yes counts per half and level, and the right answers per half.
    std::array<Counts, 2> counts{};
    std::array<double, 2> right{};
    for (const auto& a : test.answers) {
        const auto k = a.levelNumber();
        if (!k || a.position < 1) {
            continue;
        }
        const std::size_t half = static_cast<std::size_t>((a.position - 1) / itemsPerLine % 2);
        if (a.yes) {
            ++counts[half][static_cast<std::size_t>(*k)];
        }
        right[half] += (*k > 0) == a.yes ? 1 : 0;
    }
    HalfScores scores;
    for (std::size_t half = 0; half < 2; ++half) {
        const Counts& c = counts[half];
        double raw = 0;
        double adjusted = 0;
        for (std::size_t k = 1; k <= 5; ++k) {
            raw += c[k];
            adjusted += std::max(c[k] - c[0], 0);
        }
        scores.raw[half] = wordsPerYes * raw;
        scores.adjusted[half] = wordsPerYes * adjusted;
        scores.right[half] = right[half];
    }
    const Scores whole = scoresOf(test.counts());
    scores.raw[2] = whole.raw;
    scores.adjusted[2] = whole.adjusted;
    scores.right[2] = right[0] + right[1];
    return scores;
}

double ItemStat::yesShareLow() const {
    return wilsonInterval(yes, answers).low;
}

std::optional<double> median(std::vector<double> values) {
    if (values.empty()) {
        return std::nullopt;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) {
        return *middle;
    }
    const double upper = *middle;
    const double lower = *std::max_element(values.begin(), middle);
    return (lower + upper) / 2;
}

namespace {

// Orders level marks 1 to 5, then the controls (0), then anything else.
int levelOrder(const std::string& level) {
    if (level.size() == 1 && level[0] >= '1' && level[0] <= '5') {
        return level[0] - '0';
    }
    return level == "0" ? 6 : 7;
}

bool isValid(const ItemTest& test, int maxFalseAlarms) {
    ResultLine line;
    line.counts = test.counts();
    const Scores scores = scoresOf(line.counts);
    line.storedRaw = scores.raw;
    line.storedAdjusted = scores.adjusted;
    return standing(checkResult(line, maxFalseAlarms)) != Standing::Invalid;
}

std::optional<SplitHalf> reliabilityOf(const std::vector<HalfScores>& tests,
                                       std::array<double, 3> HalfScores::*score) {
    if (static_cast<int>(tests.size()) < minimumTestsForReliability) {
        return std::nullopt;
    }
    std::array<std::vector<double>, 3> columns;
    for (const auto& t : tests) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            columns[c].push_back((t.*score)[c]);
        }
    }
    return splitHalf(columns[0], columns[1], columns[2]);
}

// What is gathered of one item over the valid tests of its list.
struct GatheredItem {
    ItemStat stat;
    std::vector<int> right;   // 1 when the answer was right
    std::vector<double> rest; // the test's other right answers
    std::vector<double> times;
};

// What the valid tests of a list give: per item (by band, then mark and word), the answering
// times per band and the half scores.
struct GatheredList {
    std::map<std::tuple<int, std::string, std::string>, GatheredItem> items;
    std::array<std::vector<double>, levels> bandTimes;
    std::vector<HalfScores> halves;
    int validTests = 0;
};

void gatherTest(const ItemTest& test, GatheredList& gathered) {
    ++gathered.validTests;
    const HalfScores scores = halfScores(test);
    gathered.halves.push_back(scores);
    const double rightAnswers = scores.right[2];
    for (const auto& a : test.answers) {
        auto& g = gathered.items[{levelOrder(a.level), a.level, a.item}];
        if (g.stat.answers == 0) {
            g.stat.level = a.level;
            g.stat.item = a.item;
            g.stat.line = a.line;
            g.stat.slot = a.slot;
        }
        ++g.stat.answers;
        g.stat.yes += a.yes ? 1 : 0;
        const auto k = a.levelNumber();
        const int right = k && (*k > 0) == a.yes ? 1 : 0;
        g.right.push_back(right);
        g.rest.push_back(rightAnswers - right);
        g.times.push_back(double(a.rtMs));
        if (k) {
            gathered.bandTimes[static_cast<std::size_t>(*k)].push_back(double(a.rtMs));
        }
    }
}

// The control items answered often enough to rank, the surest false alarm first.
std::vector<ItemStat> pseudowordsByFalseAlarm(const std::vector<ItemStat>& items) {
    std::vector<ItemStat> ranked;
    for (const auto& stat : items) {
        if (stat.isControl() && stat.answers >= minimumAnswersToRank) {
            ranked.push_back(stat);
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const ItemStat& a, const ItemStat& b) {
        // At equal bounds, the higher share first.
        const double left = a.yesShareLow();
        const double right = b.yesShareLow();
        return left != right ? left > right : a.yesShare() > b.yesShare();
    });
    return ranked;
}

ListItems analyseList(const std::string& list, const std::vector<const ItemTest*>& tests,
                      int maxFalseAlarms) {
    ListItems result;
    result.list = list;
    result.tests = static_cast<int>(tests.size());
    GatheredList gathered;
    for (const ItemTest* test : tests) {
        if (isValid(*test, maxFalseAlarms)) {
            gatherTest(*test, gathered);
        }
    }
    result.validTests = gathered.validTests;
    for (auto& [key, g] : gathered.items) {
        if (std::get<0>(key) <= 6) { // bands and controls: marks that score
            g.stat.itemRest = pointBiserial(g.right, g.rest);
        }
        g.stat.medianRtMs = median(std::move(g.times)).value_or(0);
        result.items.push_back(std::move(g.stat));
    }
    result.pseudowordsByFalseAlarm = pseudowordsByFalseAlarm(result.items);
    for (std::size_t k = 0; k < gathered.bandTimes.size(); ++k) {
        result.medianRtMs[k] = median(std::move(gathered.bandTimes[k]));
    }
    result.rawReliability = reliabilityOf(gathered.halves, &HalfScores::raw);
    result.adjustedReliability = reliabilityOf(gathered.halves, &HalfScores::adjusted);
    result.rightReliability = reliabilityOf(gathered.halves, &HalfScores::right);
    return result;
}

std::string describeDifference(const ItemTest& test, const Counts& counts, const Scores& scores,
                               const Record& record) {
    std::string detail;
    auto add = [&](const std::string& what) { detail += (detail.empty() ? "" : "; ") + what; };
    const auto& r = record.result;
    if (counts != r.counts) {
        std::string items;
        std::string line;
        for (const int k : {1, 2, 3, 4, 5, 0}) {
            items += (items.empty() ? "" : " ") + std::to_string(counts[std::size_t(k)]);
            line += (line.empty() ? "" : " ") + std::to_string(r.counts[std::size_t(k)]);
        }
        add("counts " + items + " in the items, " + line + " in the result line");
    }
    if (scores.raw != r.storedRaw || scores.adjusted != r.storedAdjusted) {
        add("scores " + std::to_string(scores.raw) + "/" + std::to_string(scores.adjusted) +
            " from the items, " + std::to_string(r.storedRaw) + "/" +
            std::to_string(r.storedAdjusted) + " in the result line");
    }
    (void)test;
    return detail;
}

// The lists in the order they first appear, each with its tests.
std::vector<ListItems> analyseLists(std::span<const ItemTest> tests, int maxFalseAlarms) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<const ItemTest*>> byList;
    for (const auto& test : tests) {
        auto& group = byList[test.list];
        if (group.empty()) {
            order.push_back(test.list);
        }
        group.push_back(&test);
    }
    std::vector<ListItems> lists;
    for (const auto& list : order) {
        lists.push_back(analyseList(list, byList[list], maxFalseAlarms));
    }
    return lists;
}

// Result lines of one candidate and list, in the order of the files.
using ResultsByName = std::map<std::pair<std::string, std::string>, std::vector<const Record*>>;

// Pairs each check with the first result line of its name and list not yet taken that `fits`;
// `outcome` for those paired.
template <class Fits>
void pairChecks(std::vector<ScoreCheck>& checks, const ResultsByName& lines,
                std::set<const Record*>& used, ScoreCheck::Outcome outcome, Fits fits) {
    for (auto& check : checks) {
        if (check.result) {
            continue;
        }
        const auto it = lines.find({check.test->name, check.test->list});
        if (it == lines.end()) {
            continue;
        }
        for (const Record* record : it->second) {
            if (!used.contains(record) && fits(check, *record)) {
                used.insert(record);
                check.result = record;
                check.outcome = outcome;
                break;
            }
        }
    }
}

} // namespace

ItemAnalysis analyseItems(std::span<const ItemTest> tests, std::span<const Record> results,
                          int maxFalseAlarms) {
    ItemAnalysis analysis;
    analysis.lists = analyseLists(tests, maxFalseAlarms);
    if (results.empty()) {
        return analysis;
    }
    ResultsByName lines;
    for (const auto& record : results) {
        lines[{record.result.name, record.result.listName}].push_back(&record);
    }
    // The tests in order of time.
    std::vector<const ItemTest*> sorted;
    for (const auto& test : tests) {
        sorted.push_back(&test);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const ItemTest* a, const ItemTest* b) {
        return a->finishedUtc < b->finishedUtc;
    });
    analysis.checks.resize(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        auto& check = analysis.checks[i];
        check.test = sorted[i];
        check.counts = sorted[i]->counts();
        check.scores = scoresOf(check.counts);
    }
    // First the pairs that agree, then the rest in order.
    std::set<const Record*> used;
    pairChecks(analysis.checks, lines, used, ScoreCheck::Outcome::agrees,
               [](const ScoreCheck& check, const Record& record) {
                   return record.result.counts == check.counts &&
                          record.result.storedRaw == check.scores.raw &&
                          record.result.storedAdjusted == check.scores.adjusted;
               });
    pairChecks(analysis.checks, lines, used, ScoreCheck::Outcome::differs,
               [](const ScoreCheck&, const Record&) { return true; });
    for (auto& check : analysis.checks) {
        if (check.outcome == ScoreCheck::Outcome::differs) {
            check.detail =
                describeDifference(*check.test, check.counts, check.scores, *check.result);
        }
    }
    for (const auto& record : results) {
        if (!used.contains(&record)) {
            analysis.withoutItems.push_back(&record);
        }
    }
    return analysis;
}

} // namespace quorvel::report
