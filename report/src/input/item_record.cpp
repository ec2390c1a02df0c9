// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/item_record.h"

#include "quorvel/item_columns.h"
#include "quorvel/scores.h"
#include "text/encoding.h"
#include "text/format.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace quorvel::report {

namespace {

// Rebuilds whole tests from a tab-separated record that has one answer per row. feed joins pieces
// into rows, row() numbers them and tries each as a header before taking it as an answer, and
// answerRow gathers answers in the pending test until another test_id comes. closeTest then hands
// the test on or reports why it is skipped, so the rows of one test must stand together, and
// finish is needed for the last one. These steps share the column places, the ids already kept and
// the ids with unreadable rows through State.
constexpr const auto& columnNames = quorvel::itemColumns;

// The columns the reader takes, by their place in the record's usual order.
enum Column {
    testId,
    finishedUtc,
    name,
    list,
    code,
    position,
    line,
    slot,
    level,
    item,
    answer,
    rt
};
static_assert(columnNames.size() == rt + 1 && columnNames[testId] == "test_id" &&
                  columnNames[answer] == "answer" && columnNames[rt] == "rt_ms",
              "the reader's columns follow the item record's");

// Empty fields are kept, so places stay in step with the columns: a row with n tabs gives n + 1
// fields, and an empty row gives one empty field. The fields are views into the row and last no
// longer than its bytes.
std::vector<std::string_view> splitTabs(std::string_view row) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const auto tab = row.find('\t', start);
        fields.push_back(row.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// The test being read: its rows come one after another.
struct Pending {
    ItemTest test;
    std::string name; // the name and list as the rows hold them
    std::string list;
    // Indexed by position from 1, so there is one more place than items and place 0 stays unused.
    std::vector<bool> seen = std::vector<bool>(itemsPerTest + 1, false);
    bool broken = false;
};

} // namespace

std::optional<int> ItemAnswer::levelNumber() const {
    if (level.size() == 1 && level[0] >= '0' && level[0] <= '5') {
        return level[0] - '0';
    }
    return std::nullopt;
}

Counts ItemTest::counts() const {
    Counts counts{};
    for (const auto& a : answers) {
        if (const auto k = a.levelNumber(); a.yes && k) {
            ++counts[static_cast<std::size_t>(*k)];
        }
    }
    return counts;
}

struct ItemRecordReader::State {
    std::string file;
    OnTest onTest;
    OnRemark onRemark;
    std::array<std::size_t, columnNames.size()> where{};
    // The largest index in `where`; a row needs more fields than this, so at least 12 in the usual
    // order.
    std::size_t widest = columnNames.size() - 1;
    std::set<std::string> done;      // tests kept or skipped as read already
    std::set<std::string> brokenIds; // tests with a row that could not be read
    std::optional<Pending> pending;
    int lineNumber = 0;
    bool atStart = true;
    std::string partial; // the unfinished row
    bool partialTooLong = false;

    void remark(Diagnostic::Kind kind, int lineNumber, std::string message) {
        onRemark({kind, file, lineNumber, std::move(message), {}, {}});
    }
    void closeTest();
    bool header(const std::vector<std::string_view>& fields);
    void answerRow(const std::vector<std::string_view>& fields);
};

void ItemRecordReader::State::closeTest() {
    if (!pending) {
        return;
    }
    auto& p = *pending;
    const bool complete = std::all_of(p.seen.begin() + 1, p.seen.end(), [](bool s) { return s; });
    // A row that could not be read marks its test by id, even when it came before the test's first
    // good row.
    p.broken = p.broken || brokenIds.contains(p.test.testId);
    // A repeated position sets broken, so a test that passes here has exactly 120 answers. One
    // that fails is not entered in done, and a complete copy of a cut-short test further on can
    // still be kept.
    if (p.broken || !complete) {
        remark(Diagnostic::Kind::Skipped, p.test.line,
               "test " + p.test.testId + " skipped: " +
                   (p.broken ? "its rows disagree"
                             : "it has " + std::to_string(p.test.answers.size()) +
                                   " of the 120 answers"));
    } else if (!done.insert(p.test.testId).second) {
        remark(Diagnostic::Kind::Skipped, p.test.line,
               "test " + p.test.testId + " skipped: read already");
    } else {
        std::sort(p.test.answers.begin(), p.test.answers.end(),
                  [](const ItemAnswer& a, const ItemAnswer& b) { return a.position < b.position; });
        onTest(std::move(p.test));
    }
    pending.reset();
}

// A header row names the columns of the rows below it; false when the row is no header.
bool ItemRecordReader::State::header(const std::vector<std::string_view>& fields) {
    // test_id alone marks a header, so one that lacks other columns is reported as a header and
    // not read as an answer.
    if (std::find(fields.begin(), fields.end(), columnNames[testId]) == fields.end()) {
        return false;
    }
    std::array<std::optional<std::size_t>, columnNames.size()> named{};
    for (std::size_t f = 0; f < fields.size(); ++f) {
        for (std::size_t c = 0; c < columnNames.size(); ++c) {
            if (fields[f] == columnNames[c] && !named[c]) {
                named[c] = f;
            }
        }
    }
    std::string missing;
    for (std::size_t c = 0; c < named.size(); ++c) {
        if (!named[c]) {
            missing += (missing.empty() ? "" : ", ") + std::string(columnNames[c]);
        }
    }
    if (!missing.empty()) {
        remark(Diagnostic::Kind::Warning, lineNumber,
               "header without " + missing + "; columns taken in the usual order");
        return true;
    }
    // Starts again from 0, or a wider header further up would make shorter rows below this one
    // fail. With rt_ms as the 14th field, widest becomes 13 and rows need 14 fields.
    widest = 0;
    for (std::size_t c = 0; c < named.size(); ++c) {
        where[c] = *named[c];
        widest = std::max(widest, where[c]);
    }
    return true;
}

void ItemRecordReader::State::answerRow(const std::vector<std::string_view>& fields) {
    // After this test each fields[where[c]] is in range. No test_id is taken from a short row; a
    // gap it leaves in the positions shows when the test is closed.
    if (fields.size() <= widest) {
        remark(Diagnostic::Kind::Skipped, lineNumber,
               "row skipped: " + std::to_string(fields.size()) + " columns");
        return;
    }
    auto field = [&](Column c) { return fields[where[c]]; };
    const auto codeValue = parseNumber<int>(field(code));
    const auto positionValue = parseNumber<int>(field(position));
    const auto lineValue = parseNumber<int>(field(line));
    const auto slotValue = parseNumber<int>(field(slot));
    const auto rtValue = parseNumber<long long>(field(rt));
    const bool yes = field(answer) == "yes";
    std::string problem;
    if (field(testId).empty()) {
        problem = "no test_id";
    } else if (!positionValue || *positionValue < 1 || *positionValue > itemsPerTest) {
        problem = "position is not 1 to 120";
    } else if (!codeValue || !lineValue || !slotValue || !rtValue) {
        problem = "code, line, slot or rt_ms is not a number";
    } else if (!yes && field(answer) != "no") {
        problem = "answer is neither yes nor no";
    }
    if (!problem.empty()) {
        remark(Diagnostic::Kind::Skipped, lineNumber, "row skipped: " + problem);
        brokenIds.insert(std::string(field(testId)));
        return;
    }
    // The old test is closed first, since emplace would destroy it. If the 120 rows of one test
    // are split by a row of another, each part is closed by itself and reported as incomplete.
    if (!pending || pending->test.testId != field(testId)) {
        closeTest();
        pending.emplace();
        auto& t = pending->test;
        t.file = file;
        t.line = lineNumber;
        t.testId = std::string(field(testId));
        t.finishedUtc = std::string(field(finishedUtc));
        pending->name = std::string(field(name));
        pending->list = std::string(field(list));
        // Shown as the names of the data files are, so that the two records compare.
        t.name = displayText(trimBlanks(field(name)), Encoding::utf8);
        t.list = displayText(trimBlanks(field(list)), Encoding::utf8);
        t.code = *codeValue;
    }
    auto& p = *pending;
    const auto at = static_cast<std::size_t>(*positionValue);
    // The texts are compared as the rows hold them. Reading goes on to the end of the test, so a
    // disagreement is reported once, when it closes.
    if (p.seen[at] || p.name != field(name) || p.list != field(list)) {
        p.broken = true;
    }
    p.seen[at] = true;
    p.test.answers.push_back({*positionValue, *lineValue, *slotValue, std::string(field(level)),
                              std::string(field(item)), yes, *rtValue});
}

ItemRecordReader::ItemRecordReader(std::string file, OnTest onTest, OnRemark onRemark)
    : state_(std::make_unique<State>()) {
    state_->file = std::move(file);
    state_->onTest = std::move(onTest);
    state_->onRemark = std::move(onRemark);
    // Each column starts at its usual place, so a record without a header can be read.
    for (std::size_t c = 0; c < state_->where.size(); ++c) {
        state_->where[c] = c;
    }
}

// Defined here because the unique_ptr can delete State only where the struct is complete.
ItemRecordReader::~ItemRecordReader() = default;

void ItemRecordReader::feed(std::string_view bytes) {
    State& s = *state_;
    if (s.atStart && !bytes.empty()) {
        // The byte order mark may come in pieces: wait for three bytes.
        s.partial.append(bytes);
        if (s.partial.size() < utf8ByteOrderMark.size() &&
            utf8ByteOrderMark.starts_with(s.partial)) {
            return;
        }
        s.atStart = false;
        // partial must be empty before the bytes are fed again, or they would be read twice;
        // `first` keeps them alive for the view.
        std::string first = std::exchange(s.partial, {});
        std::string_view rest = first;
        if (rest.starts_with(utf8ByteOrderMark)) {
            rest.remove_prefix(utf8ByteOrderMark.size());
        }
        feed(rest);
        return;
    }
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (!s.partialTooLong) {
            // Once too long, the row is dropped and its further pieces are ignored up to the line
            // end, so memory stays bounded. A row of exactly maxRowLength bytes is still kept, a
            // CR counted with it.
            if (s.partial.size() + piece.size() > maxRowLength) {
                s.partialTooLong = true;
                s.partial.clear();
            } else {
                s.partial.append(piece);
            }
        }
        if (end == std::string_view::npos) {
            return;
        }
        bytes.remove_prefix(end + 1);
        const std::string rowBytes = std::exchange(s.partial, {});
        row(rowBytes, std::exchange(s.partialTooLong, false));
    }
}

void ItemRecordReader::finish() {
    State& s = *state_;
    // partial is empty for a row that grew too long, so the flag is tested as well.
    if (!s.partial.empty() || s.partialTooLong) {
        const std::string rowBytes = std::exchange(s.partial, {});
        row(rowBytes, std::exchange(s.partialTooLong, false));
    }
    s.closeTest();
}

void ItemRecordReader::row(std::string_view bytes, bool tooLong) {
    State& s = *state_;
    ++s.lineNumber;
    if (tooLong) {
        s.remark(Diagnostic::Kind::Skipped, s.lineNumber,
                 "row skipped: longer than " + std::to_string(maxRowLength) + " bytes");
        return;
    }
    if (bytes.ends_with('\r')) {
        bytes.remove_suffix(1);
    }
    if (bytes.empty()) {
        return;
    }
    const auto fields = splitTabs(bytes);
    if (!s.header(fields)) {
        s.answerRow(fields);
    }
}

ItemsFile readItemsFile(std::string_view bytes, std::string_view fileName) {
    ItemsFile result;
    ItemRecordReader reader(
        std::string(fileName),
        [&result](ItemTest&& test) { result.tests.push_back(std::move(test)); },
        [&result](Diagnostic&& d) { result.diagnostics.push_back(std::move(d)); });
    reader.feed(bytes);
    reader.finish();
    // A skipped test carries the line of its first row but is reported when it closes, so the
    // remark on a bad row 5 comes before that on the test begun at row 2. Remarks on the same line
    // keep their order.
    std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    return result;
}

// Stricter than header(), which takes test_id as enough: here each column must be there, in any
// order and with others between.
bool isItemHeader(std::string_view row) {
    if (row.ends_with('\r')) {
        row.remove_suffix(1);
    }
    const auto fields = splitTabs(row);
    return std::all_of(columnNames.begin(), columnNames.end(), [&fields](std::string_view name) {
        return std::find(fields.begin(), fields.end(), name) != fields.end();
    });
}

} // namespace quorvel::report
