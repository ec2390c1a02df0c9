// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The class view gathered as results stream by: per class (data file), per word list within
// it, per language over all classes, and over everything. Only the summaries are kept, never
// the results, so memory does not grow with the number of results.

#include "analysis/class_view.h"
#include "model/labels.h"
#include "model/record.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::report {

class ClassReport {
public:
    // Beyond this many lists in a class or languages in all, further ones are pooled under
    // `otherLists`, so that a damaged file cannot make the groups grow without end.
    static constexpr std::size_t maximumGroups = 24;
    static constexpr std::string_view otherLists = "(other lists)";

    // Invalid results, and results read from a line that held several (which a person should
    // check first), count in the summaries only when asked for.
    explicit ClassReport(bool includeInvalid, bool includeJoined = false)
        : includeInvalid_(includeInvalid), includeJoined_(includeJoined) {}

    // Whether a result counts in the summaries.
    [[nodiscard]] bool counts(const Record& record) const {
        return (includeInvalid_ || record.standing != Standing::Invalid) &&
               (includeJoined_ || !record.flags.joined);
    }
    [[nodiscard]] bool invalidIncluded() const { return includeInvalid_; }
    [[nodiscard]] bool joinedIncluded() const { return includeJoined_; }
    // Results left out for being invalid, and (valid ones) for coming from a joined line.
    [[nodiscard]] long long invalidLeftOut() const { return invalidLeftOut_; }
    [[nodiscard]] long long joinedLeftOut() const { return joinedLeftOut_; }

    // One result; its file is its class. The summaries use the indices the record holds.
    void add(const Record& record);

    struct ListGroup {
        std::string list;
        GroupStats stats;
    };
    struct ClassGroup {
        std::string label;
        GroupStats stats;
        std::vector<ListGroup> lists; // in the order they first appear
    };
    struct LanguageGroup {
        std::string language;
        std::vector<std::string> lists;
        GroupStats stats;
    };

    [[nodiscard]] const std::vector<ClassGroup>& classes() const { return classes_; }
    [[nodiscard]] const std::vector<LanguageGroup>& languages() const { return languages_; }
    [[nodiscard]] const GroupStats& all() const { return all_; }

private:
    bool includeInvalid_;
    bool includeJoined_;
    long long invalidLeftOut_ = 0;
    long long joinedLeftOut_ = 0;
    std::vector<ClassGroup> classes_;
    std::vector<LanguageGroup> languages_;
    GroupStats all_;
};

// A line that was not read, as the outputs list it.
struct SkippedLine {
    std::string classLabel;
    long long line = 0;
    std::string reason;  // why it was skipped
    std::string excerpt; // the start of the line; left out of pseudonymised pages
};

// A skipped line as the outputs list it: the reason, and apart from it the start of the line.
[[nodiscard]] SkippedLine skippedLineOf(const Diagnostic& diagnostic);

} // namespace quorvel::report
