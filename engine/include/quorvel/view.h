// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace quorvel {

// The controls a step may enable or disable.
enum class Switchable { id, wdfiles, code, idok, nextwd, YES, NO };

// The controls a step may hide; hiding Panel2 hides everything on it.
enum class Hideable { nextwd, Panel2 };

// The controls whose text a step may set.
enum class Caption { tword, phase, rawscore, adjscore };

// What the test engine asks of the window, and nothing more. Texts are Windows-1252 bytes.
class View {
public:
    virtual ~View() = default;

    virtual void setEnabled(Switchable control, bool enabled) = 0;
    virtual void hide(Hideable control) = 0;
    virtual void setText(Caption control, const std::string& text) = 0;
    // Gauges lv0 to lv5; the engine passes values already clamped to 0 to gaugeMaximum.
    virtual void setGauge(int level, int value) = 0;

    // Chosen entry of wdfiles, and the text that the list choice shows for it.
    [[nodiscard]] virtual int listIndex() const = 0;
    [[nodiscard]] virtual std::string listText() const = 0;
    // Value of the code box, 0 to clockSeededCode.
    [[nodiscard]] virtual int codeValue() const = 0;
    // Text of the name box.
    [[nodiscard]] virtual std::string idText() const = 0;

    // Switches on Timer1; raises Error("Not enough timers available") when it cannot.
    virtual void startTimer() = 0;
};

} // namespace quorvel
