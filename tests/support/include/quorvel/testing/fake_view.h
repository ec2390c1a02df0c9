// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quorvel/view.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorvel::testing {

// A window that records every request the engine makes and answers the reads from fields the
// test sets. It holds the engine to the view's contract: a gauge outside lv0 to lv5 or a value
// outside 0 to 20 raises std::out_of_range.
class FakeView final : public View {
public:
    // What the candidate would have set before the start.
    int listIndexValue = 0;
    std::string listTextValue = "English 5K";
    int codeValueValue = 9999;
    std::string idTextValue = "Tester";
    bool timerFails = false;
    // Off: the requests change the fields below but build nothing for `log` (for the fuzzer).
    bool keepLog = true;

    // What the engine asked for.
    std::vector<std::string> log;
    std::map<Switchable, bool> enabled;
    std::set<Hideable> hidden;
    std::map<Caption, std::string> texts;
    std::array<int, 6> gauges{};
    bool timerOn = false;

    void setEnabled(Switchable control, bool on) override;
    void hide(Hideable control) override;
    void setText(Caption control, const std::string& text) override;
    void setGauge(int level, int value) override;
    [[nodiscard]] int listIndex() const override { return listIndexValue; }
    [[nodiscard]] std::string listText() const override { return listTextValue; }
    [[nodiscard]] int codeValue() const override { return codeValueValue; }
    [[nodiscard]] std::string idText() const override { return idTextValue; }
    void startTimer() override;

    [[nodiscard]] bool isEnabled(Switchable control) const;
    // True once the word panel is hidden, that is once the test has ended.
    [[nodiscard]] bool ended() const { return hidden.contains(Hideable::Panel2); }

    [[nodiscard]] static std::string name(Switchable control);
    [[nodiscard]] static std::string name(Hideable control);
    [[nodiscard]] static std::string name(Caption control);
};

} // namespace quorvel::testing
