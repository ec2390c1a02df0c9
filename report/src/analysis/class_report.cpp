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

void ClassReport::add(const Record& record) {
    const bool count = counts(record);
    if (!count) {
        ++(record.standing == Standing::Invalid && !includeInvalid_ ? invalidLeftOut_
                                                                    : joinedLeftOut_);
    }

    // Classes are the files named on the command line, so they need no limit.
    auto found = std::find_if(classes_.begin(), classes_.end(),
                              [&](const ClassGroup& c) { return c.label == record.file; });
    if (found == classes_.end()) {
        classes_.push_back(ClassGroup{record.file, {}, {}});
        found = classes_.end() - 1;
    }
    ClassGroup& group = *found;
    const std::string& list = record.result.listName;
    group.stats.add(record, count);
    findOrAdd(group.lists, &ListGroup::list, list, maximumGroups, otherLists)
        .stats.add(record, count);

    LanguageGroup& lang =
        findOrAdd(languages_, &LanguageGroup::language, record.language, maximumGroups, otherLists);
    lang.stats.add(record, count);
    if (lang.lists.size() < maximumGroups &&
        std::find(lang.lists.begin(), lang.lists.end(), list) == lang.lists.end()) {
        lang.lists.push_back(list);
    }
    all_.add(record, count);
}

SkippedLine skippedLineOf(const Diagnostic& diagnostic) {
    // The outputs show the reason and the start of the line apart, and leave the latter out
    // when names must not appear.
    return {diagnostic.file, diagnostic.line,
            diagnostic.reason.empty() ? diagnostic.message : diagnostic.reason, diagnostic.excerpt};
}

} // namespace quorvel::report
