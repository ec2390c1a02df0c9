// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/class_report.h"

#include <algorithm>

namespace quorvel::report {

namespace {

template <typename Group, typename Key>
Group& findOrAdd(std::vector<Group>& groups, Key Group::*key, std::string_view wanted,
                 std::size_t limit, std::string_view overflow) {
    const auto found = std::find_if(groups.begin(), groups.end(),
                                    [&](const Group& g) { return g.*key == wanted; });
    if (found != groups.end()) {
        return *found;
    }
    if (groups.size() + 1 >= limit) {
        wanted = overflow;
        const auto other = std::find_if(groups.begin(), groups.end(),
                                        [&](const Group& g) { return g.*key == wanted; });
        if (other != groups.end()) {
            return *other;
        }
    }
    Group group{};
    group.*key = std::string(wanted);
    groups.push_back(std::move(group));
    return groups.back();
}

} // namespace

void ClassReport::add(const ClassResult& result) {
    const bool count = counts(result.marks);
    const Standing s = standing(result.marks);
    if (!count) {
        ++(s == Standing::Invalid && !includeInvalid_ ? invalidLeftOut_ : joinedLeftOut_);
    }

    // Classes are the files named on the command line, so they need no limit.
    auto found = std::find_if(classes_.begin(), classes_.end(),
                              [&](const ClassGroup& c) { return c.label == result.classLabel; });
    if (found == classes_.end()) {
        classes_.push_back(ClassGroup{std::string(result.classLabel), {}, {}});
        found = classes_.end() - 1;
    }
    ClassGroup& group = *found;
    // The indices once for the four groups the result joins.
    const auto ix = computeIndices(result.counts);
    const ExtraIndices extra = computeExtraIndices(result.counts);
    group.stats.add(result.counts, ix, extra, count, s);
    findOrAdd(group.lists, &ListGroup::list, result.list, maximumGroups, otherLists)
        .stats.add(result.counts, ix, extra, count, s);

    const std::string language = languageOf(result.list);
    LanguageGroup& lang =
        findOrAdd(languages_, &LanguageGroup::language, language, maximumGroups, otherLists);
    lang.stats.add(result.counts, ix, extra, count, s);
    if (lang.lists.size() < maximumGroups &&
        std::find(lang.lists.begin(), lang.lists.end(), result.list) == lang.lists.end()) {
        lang.lists.emplace_back(result.list);
    }
    all_.add(result.counts, ix, extra, count, s);
}

ClassResult classResultOf(const Record& record) {
    ClassResult r;
    r.classLabel = record.file;
    r.line = static_cast<int>(record.line);
    r.name = record.result.name;
    r.list = record.result.listName;
    r.counts = record.result.counts;
    r.storedRaw = record.result.storedRaw;
    r.storedAdjusted = record.result.storedAdjusted;
    r.marks = record.flags;
    return r;
}

SkippedLine skippedLineOf(const Diagnostic& diagnostic) {
    // The outputs show the reason and the start of the line apart, and leave the latter out
    // when names must not appear.
    return {diagnostic.file, diagnostic.line,
            diagnostic.reason.empty() ? diagnostic.message : diagnostic.reason, diagnostic.excerpt};
}

} // namespace quorvel::report
