// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/item_analysis.h"

#include "quorvel/scores.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace quorvel::report {

std::optional<double> pointBiserial(std::span<const int> answers, std::span<const double> scores) {
    const std::size_t n = std::min(answers.size(), scores.size());
    if (n < 2) {
        return std::nullopt;
    }
    double meanX = 0;
    double meanY = 0;
    for (std::size_t i = 0; i < n; ++i) {
        meanX += answers[i];
        meanY += scores[i];
    }
    meanX /= double(n);
    meanY /= double(n);
    double sxy = 0;
    double sxx = 0;
    double syy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = answers[i] - meanX;
        const double dy = scores[i] - meanY;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    if (sxx <= 0 || syy <= 1e-12) {
        return std::nullopt;
    }
    return sxy / std::sqrt(sxx * syy);
}

std::optional<Reliability> kr20(std::span<const std::vector<int>> rows) {
    const std::size_t n = rows.size();
    if (n < 2 || rows[0].size() < 2) {
        return std::nullopt;
    }
    const std::size_t k = rows[0].size();
    std::vector<double> right(k, 0);
    std::vector<double> totals;
    totals.reserve(n);
    for (const auto& row : rows) {
        if (row.size() != k) {
            return std::nullopt;
        }
        double total = 0;
        for (std::size_t i = 0; i < k; ++i) {
            right[i] += row[i];
            total += row[i];
        }
        totals.push_back(total);
    }
    // Item and total variances both over n, so that their ratio is the usual one.
    double itemVariance = 0;
    for (const double r : right) {
        const double p = r / double(n);
        itemVariance += p * (1 - p);
    }
    double mean = 0;
    for (const double t : totals) {
        mean += t;
    }
    mean /= double(n);
    double squares = 0;
    for (const double t : totals) {
        squares += (t - mean) * (t - mean);
    }
    const double totalVariance = squares / double(n);
    if (totalVariance <= 1e-12) {
        return std::nullopt;
    }
    Reliability r;
    r.kr20 = double(k) / double(k - 1) * (1 - itemVariance / totalVariance);
    // The spread of the totals as a sample (n - 1), as the band reliability gives it.
    const double sd = std::sqrt(squares / double(n - 1));
    r.sem = sd * std::sqrt(std::max(0.0, 1 - r.kr20));
    return r;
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

ListItems analyseList(const std::string& list, const std::vector<const ItemTest*>& tests) {
    ListItems result;
    result.list = list;
    result.tests = static_cast<int>(tests.size());

    struct Gathered {
        ItemStat stat;
        std::vector<int> answers;
        std::vector<double> scores;
        std::vector<double> times;
    };
    std::map<std::tuple<int, std::string, std::string>, Gathered> items;
    std::array<std::vector<double>, 6> bandTimes;
    std::vector<std::vector<int>> right;
    right.reserve(tests.size());
    for (const ItemTest* test : tests) {
        const double adjusted = double(scoresOf(test->counts()).adjusted);
        std::vector<int> row;
        row.reserve(test->answers.size());
        for (const auto& a : test->answers) {
            auto& g = items[{levelOrder(a.level), a.level, a.item}];
            if (g.stat.answers == 0) {
                g.stat.level = a.level;
                g.stat.item = a.item;
                g.stat.line = a.line;
                g.stat.slot = a.slot;
            }
            ++g.stat.answers;
            g.stat.yes += a.yes ? 1 : 0;
            g.answers.push_back(a.yes ? 1 : 0);
            g.scores.push_back(adjusted);
            g.times.push_back(double(a.rtMs));
            const auto k = a.levelNumber();
            if (k) {
                bandTimes[static_cast<std::size_t>(*k)].push_back(double(a.rtMs));
            }
            row.push_back(k && *k > 0 ? (a.yes ? 1 : 0) : (k && !a.yes ? 1 : 0));
        }
        right.push_back(std::move(row));
    }
    for (auto& [key, g] : items) {
        const auto k = std::get<0>(key);
        if (k >= 1 && k <= 5) {
            g.stat.pointBiserial = pointBiserial(g.answers, g.scores);
        }
        g.stat.medianRtMs = median(std::move(g.times)).value_or(0);
        result.items.push_back(std::move(g.stat));
    }
    for (const auto& stat : result.items) {
        if (stat.isControl()) {
            result.pseudowordsByFalseAlarm.push_back(stat);
        }
    }
    std::stable_sort(result.pseudowordsByFalseAlarm.begin(), result.pseudowordsByFalseAlarm.end(),
                     [](const ItemStat& a, const ItemStat& b) {
                         // Higher share first; at equal shares, the one seen by more candidates.
                         const double left = double(a.yes) * b.answers;
                         const double right = double(b.yes) * a.answers;
                         return left != right ? left > right : a.answers > b.answers;
                     });
    for (std::size_t k = 0; k < bandTimes.size(); ++k) {
        result.medianRtMs[k] = median(std::move(bandTimes[k]));
    }
    if (result.tests >= minimumTestsForReliability) {
        if (const auto r = kr20(right)) {
            result.kr20 = r->kr20;
            result.sem = r->sem;
        }
    }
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

} // namespace

ItemAnalysis analyseItems(std::span<const ItemTest> tests, std::span<const Record> results) {
    ItemAnalysis analysis;

    std::vector<std::string> order;
    std::map<std::string, std::vector<const ItemTest*>> byList;
    for (const auto& test : tests) {
        auto& group = byList[test.list];
        if (group.empty()) {
            order.push_back(test.list);
        }
        group.push_back(&test);
    }
    for (const auto& list : order) {
        analysis.lists.push_back(analyseList(list, byList[list]));
    }

    if (results.empty()) {
        return analysis;
    }
    // Tests and result lines of one candidate and list, each in order of time and file.
    using Key = std::pair<std::string, std::string>;
    std::map<Key, std::vector<const Record*>> lines;
    for (const auto& record : results) {
        lines[{record.result.name, record.result.listName}].push_back(&record);
    }
    std::vector<const ItemTest*> sorted;
    for (const auto& test : tests) {
        sorted.push_back(&test);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const ItemTest* a, const ItemTest* b) {
        return a->finishedUtc < b->finishedUtc;
    });
    analysis.checks.resize(sorted.size());
    std::set<const Record*> used;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        auto& check = analysis.checks[i];
        check.test = sorted[i];
        check.counts = sorted[i]->counts();
        check.scores = scoresOf(check.counts);
    }
    // First the pairs that agree, then the rest in order.
    for (auto& check : analysis.checks) {
        const auto it = lines.find({check.test->name, check.test->list});
        if (it == lines.end()) {
            continue;
        }
        for (const Record* record : it->second) {
            if (!used.contains(record) && record->result.counts == check.counts &&
                record->result.storedRaw == check.scores.raw &&
                record->result.storedAdjusted == check.scores.adjusted) {
                used.insert(record);
                check.result = record;
                check.outcome = ScoreCheck::Outcome::agrees;
                break;
            }
        }
    }
    for (auto& check : analysis.checks) {
        if (check.result) {
            continue;
        }
        const auto it = lines.find({check.test->name, check.test->list});
        if (it == lines.end()) {
            continue;
        }
        for (const Record* record : it->second) {
            if (!used.contains(record)) {
                used.insert(record);
                check.result = record;
                check.outcome = ScoreCheck::Outcome::differs;
                check.detail = describeDifference(*check.test, check.counts, check.scores, *record);
                break;
            }
        }
    }
    return analysis;
}

} // namespace quorvel::report
