// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quorvel/clock.h"
#include "quorvel/items.h"
#include "quorvel/linestore.h"
#include "quorvel/random.h"
#include "quorvel/scoring.h"
#include "quorvel/view.h"
#include "quorvel/wordfile.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Glyph codes of the phase sign.
namespace glyph {
inline constexpr char setUp = '\xC3';     // bent ribbon arrow
inline constexpr char ready = '\xF0';     // white arrow right
inline constexpr char answering = '\xF3'; // white arrow left and right
} // namespace glyph

inline constexpr int shuffledLines = 50;
inline constexpr int usedLines = 100;

// The code box runs from 0 to this value and starts at it; at this value the order of the
// items comes from the clock, at any other it repeats a test.
inline constexpr int clockSeededCode = 9999;
// What the name box holds until the candidate clicks it.
inline constexpr std::string_view defaultName = "Zembrovik";

// Everything a test holds. Each field is named after the window control that carries it.
struct TestState {
    std::string id{defaultName}; // the candidate's name, as last read from the name box and
                                 // stored (nameAsStored)
    int code = clockSeededCode;  // the code box, as read at start
    int wdfiles = 0;             // list index, as read at start
    std::string Header;          // list name, set at start
    LineStore wlist;             // word store
    LineStore itemlist;          // set store
    int itemlistCursor = -1;     // set cursor: next item to show, -1 when none is left
    int nextset = 0;             // next line of the word store to take a set from
    int nextwd = 0;              // items shown: runs of nextwd, 121 when finish runs
    Counts lv{};                 // yes counts c0 to c5 (levels 1 to 5 adjusted by finish)
    Counts lvGauge{};            // gauge values g0 to g5
    std::array<std::string, levels> lvText; // count texts t0 to t5, before adjustment
    std::string twordMark;                  // level mark of the item on show
    std::string tword;                      // the word on show
    char phase = glyph::setUp;              // phase sign
    std::string rawscore;                   // raw score text
    std::string adjscore;                   // adjusted score text
    std::string savedata;                   // result line
    RandomSource random;

    // For the item record: where each word-store entry came from (its line of the word file,
    // from 1; 0 when it lay past the file's end), the line and the places in it (1 to 6) of the
    // current set's entries, the item on show and when it appeared, the answers so far, and when
    // the test ended.
    std::vector<int> wlistLine;
    int itemlistLine = 0;
    std::array<int, itemsPerLine> itemlistSlot{};
    ItemAnswer shownItem;
    std::int64_t shownAt = 0;
    std::vector<ItemAnswer> answers;
    std::chrono::system_clock::time_point finishedAt;
};

// One test, from start to the result line. Each step may raise Error; it then stops at once and
// leaves the state as far as it got.
class TestRun {
public:
    // `workDir` is where quorvel_res/ and the data file are looked for; empty means the
    // process's working directory. `files` says how the data file and the item record are
    // appended to (the window lets itself paint while another writer holds them).
    TestRun(View& view, const Clock& clock, std::filesystem::path workDir = {},
            AppendPolicy files = {});

    void idok();
    void nextwd();
    void nextset();
    void YES();
    void NO();
    void update();
    void finish();
    void savedata();

    [[nodiscard]] const TestState& state() const { return state_; }

private:
    void showPhase(char sign);
    // nextwd, with the time of the answer that runs it, if any.
    void nextwd(std::optional<std::int64_t> now);
    void recordAnswer(bool yes, std::int64_t clickedAt);

    View& view_;
    const Clock& clock_;
    std::filesystem::path workDir_;
    AppendPolicy files_;
    TestState state_;
};

} // namespace quorvel
