// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/testrun.h"

#include "quorvel/datafile.h"
#include "quorvel/error.h"
#include "quorvel/wordfile.h"

#include <numeric>
#include <utility>

namespace quorvel {

TestRun::TestRun(View& view, const Clock& clock, std::filesystem::path workDir, AppendPolicy files)
    : view_(view), clock_(clock), workDir_(std::move(workDir)), files_(std::move(files)) {}

namespace {

// The message when the item rows could not be appended: whether the result line was, which file
// failed, and why. It never reads like a lost result.
std::string itemsNotSaved(Appended result, const FileError& error) {
    std::string message = result == Appended::written
                              ? "The result was saved in " + std::string(dataFileName) +
                                    ", but its item rows were not saved in "
                              : "The item rows were not saved in ";
    message += std::string(itemsFileName) + ": " + error.message();
    if (const std::string reason = fileErrorReason(error.errorNumber()); !reason.empty()) {
        message += ", " + reason;
    }
    return message;
}

} // namespace

void TestRun::showPhase(char sign) {
    state_.phase = sign;
    view_.setText(Caption::phase, std::string(1, sign));
}

void TestRun::idok() {
    state_.code = view_.codeValue();
    if (state_.code >= 0 && state_.code < clockSeededCode) {
        state_.random.seed(static_cast<std::uint32_t>(state_.code));
    } else {
        state_.random.seed(clock_.utcMillisecondOfDay());
    }

    state_.wdfiles = view_.listIndex();
    const auto& entry = catalogueEntry(state_.wdfiles);
    state_.wlist =
        loadWordFile(workDir_ / std::filesystem::path(std::string(entry.path)), entry.path);

    state_.Header = view_.listText();
    state_.wlistLine.resize(static_cast<std::size_t>(state_.wlist.count()));
    std::iota(state_.wlistLine.begin(), state_.wlistLine.end(), 1);
    state_.answers.reserve(itemsPerTest);
    for (int i = 0; i < shuffledLines; ++i) {
        const int j = state_.random.draw(usedLines);
        state_.wlist.swap(i, j);
        swapOrReset(state_.wlistLine, i, j); // 0: from no line
    }

    view_.setEnabled(Switchable::nextwd, true);
    view_.setEnabled(Switchable::id, false);
    view_.setEnabled(Switchable::wdfiles, false);
    view_.setEnabled(Switchable::code, false);
    view_.setEnabled(Switchable::idok, false);
    showPhase(glyph::ready);
}

void TestRun::nextwd() {
    nextwd(std::nullopt);
}

void TestRun::nextwd(std::optional<std::int64_t> now) {
    view_.hide(Hideable::nextwd);
    if (state_.itemlistCursor == -1) {
        update();
    }
    ++state_.nextwd;
    if (state_.nextwd > itemsPerTest) {
        finish();
        return;
    }
    if (state_.itemlistCursor == -1) {
        nextset();
    }
    view_.setEnabled(Switchable::YES, true);
    view_.setEnabled(Switchable::NO, true);

    auto item = split(state_.itemlist.view(state_.itemlistCursor));
    state_.twordMark = std::move(item.levelMark);
    state_.tword = std::move(item.word);
    view_.setText(Caption::tword, state_.tword);
    showPhase(glyph::answering);
    ItemAnswer& shown = state_.shownItem;
    shown.position = state_.nextwd;
    shown.line = state_.itemlistLine;
    shown.slot = state_.itemlistSlot[static_cast<std::size_t>(state_.itemlistCursor)];
    shown.level = state_.twordMark;
    shown.item = state_.tword;
    shown.yes = false;
    shown.rtMs = 0;
    // After an answer the next item appears at the time of the click: one reading of the clock.
    state_.shownAt = now ? *now : clock_.monotonicMilliseconds();
    --state_.itemlistCursor;
}

void TestRun::nextset() {
    const std::string_view line = state_.wlist.view(state_.nextset);
    state_.itemlistLine = state_.nextset < static_cast<int>(state_.wlistLine.size())
                              ? state_.wlistLine[static_cast<std::size_t>(state_.nextset)]
                              : 0;
    ++state_.nextset;

    state_.itemlist.clear();
    for (int k = 0; k < itemsPerLine; ++k) {
        const auto start = static_cast<std::size_t>(k * itemWidth);
        state_.itemlist.append(start < line.size() ? line.substr(start, itemWidth)
                                                   : std::string_view());
    }
    std::iota(state_.itemlistSlot.begin(), state_.itemlistSlot.end(), 1);
    for (int i = 0; i < itemsPerLine; ++i) {
        const int j = state_.random.draw(itemsPerLine);
        state_.itemlist.swap(i, j);
        std::swap(state_.itemlistSlot[static_cast<std::size_t>(i)],
                  state_.itemlistSlot[static_cast<std::size_t>(j)]);
    }
    state_.itemlistCursor = itemsPerLine - 1;
}

void TestRun::recordAnswer(bool yes, std::int64_t clickedAt) {
    if (state_.shownItem.position == 0) {
        return; // nothing on show
    }
    state_.shownItem.yes = yes;
    state_.shownItem.rtMs = clickedAt - state_.shownAt;
    state_.answers.push_back(std::move(state_.shownItem));
    state_.shownItem = {};
}

void TestRun::YES() {
    const auto clickedAt = clock_.monotonicMilliseconds();
    state_.tword.clear();
    view_.setText(Caption::tword, state_.tword);

    const std::string& mark = state_.twordMark;
    if (mark.size() != 1 || mark[0] < '0' || mark[0] > '9') {
        throw Error("'" + mark + "' is not a valid integer value");
    }
    const int level = mark[0] - '0';
    if (level < levels) {
        ++state_.lv[static_cast<std::size_t>(level)];
    }
    recordAnswer(true, clickedAt);
    nextwd(clickedAt);
}

void TestRun::NO() {
    const auto clickedAt = clock_.monotonicMilliseconds();
    state_.tword.clear();
    view_.setText(Caption::tword, state_.tword);
    recordAnswer(false, clickedAt);
    nextwd(clickedAt);
}

void TestRun::update() {
    for (int k = 0; k < levels; ++k) {
        state_.lvGauge[k] = clampGauge(state_.lv[k]);
        view_.setGauge(k, state_.lvGauge[k]);
    }
}

void TestRun::finish() {
    state_.finishedAt = clock_.utcNow();
    view_.startTimer();
    view_.hide(Hideable::Panel2);
    update();

    // The gauges now show the counts clamped, which is what the raw score sums.
    const Scores scores = scoresOf(state_.lv);
    state_.rawscore = std::to_string(scores.raw);
    view_.setText(Caption::rawscore, state_.rawscore);

    for (int k = 0; k < levels; ++k) {
        state_.lvText[k] = std::to_string(state_.lv[k]);
    }
    state_.lv = adjustCounts(state_.lv);
    state_.adjscore = std::to_string(scores.adjusted);
    view_.setText(Caption::adjscore, state_.adjscore);

    state_.id = nameAsStored(view_.idText());
    state_.savedata =
        resultLine(state_.id, state_.rawscore, state_.adjscore, state_.Header, state_.lvText);
    savedata();
}

void TestRun::savedata() {
    const Appended result =
        appendResult(workDir_ / std::string(dataFileName), state_.savedata, files_);
    try {
        // The item record is looked for once, and its rows built only when it is there.
        appendItems(
            workDir_ / std::string(itemsFileName),
            [this] {
                return ItemTest{newTestId(), isoUtcMilliseconds(state_.finishedAt), state_.id,
                                state_.Header, state_.code};
            },
            state_.answers, files_);
    } catch (const FileError& error) {
        throw Error(itemsNotSaved(result, error));
    }
}

} // namespace quorvel
