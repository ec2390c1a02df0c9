/*
 * Stands in for the window and the clock so that engine code can run without a real screen or real
 * time. Requests flow in through the setters, which update a last-state field and append a line of
 * text to one shared log. Tests read the fields for the final state and the log for the order of
 * events. Answers flow the other way: the getters return whatever the public fields hold at the
 * moment of the call, so a test may change them mid-run.
 */
#pragma once

#include "quorvel/error.h"
#include "quorvel/view.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorvel::testing {

// A window that records every request the engine makes and answers the reads from fields the
// test sets.
class FakeView final : public View {
public:
    // What the candidate would have set before the start.
    int listIndexValue = 0;
    std::string listTextValue = "English 5K";
    int codeValueValue = 9999;
    std::string idTextValue = "Tester";
    bool timerFails = false;

    // What the engine asked for.
    std::vector<std::string> log;
    std::map<Switchable, bool> enabled;
    // A set, so hiding a control twice leaves one entry here but two lines in the log.
    std::set<Hideable> hidden;
    std::map<Caption, std::string> texts;
    std::array<int, 6> gauges{};
    bool timerOn = false;

    void setEnabled(Switchable control, bool on) override {
        enabled[control] = on;
        log.push_back(std::string(on ? "enable " : "disable ") + name(control));
    }
    void hide(Hideable control) override {
        hidden.insert(control);
        log.push_back(std::string("hide ") + (control == Hideable::nextwd ? "nextwd" : "Panel2"));
    }
    void setText(Caption control, const std::string& text) override {
        texts[control] = text;
        log.push_back("text " + name(control) + "=" + text);
    }
    void setGauge(int level, int value) override {
        // at() throws std::out_of_range for a level outside 0 to 5, before anything is logged. A
        // valid setGauge(2, 7) logs "gauge 2=7".
        gauges.at(static_cast<std::size_t>(level)) = value;
        log.push_back("gauge " + std::to_string(level) + "=" + std::to_string(value));
    }
    [[nodiscard]] int listIndex() const override { return listIndexValue; }
    [[nodiscard]] std::string listText() const override { return listTextValue; }
    [[nodiscard]] int codeValue() const override { return codeValueValue; }
    [[nodiscard]] std::string idText() const override { return idTextValue; }
    void startTimer() override {
        // Throws before timerOn and the log change, so a failed start leaves no trace in either.
        if (timerFails) {
            throw Error("Not enough timers available");
        }
        timerOn = true;
        log.emplace_back("timer on");
    }

    // A control that was never set reads as false, just like a disabled one; look in enabled to
    // tell them apart.
    [[nodiscard]] bool isEnabled(Switchable control) const {
        const auto it = enabled.find(control);
        return it != enabled.end() && it->second;
    }

    static std::string name(Switchable control) {
        switch (control) {
        case Switchable::id:
            return "id";
        case Switchable::wdfiles:
            return "wdfiles";
        case Switchable::code:
            return "code";
        case Switchable::idok:
            return "idok";
        case Switchable::nextwd:
            return "nextwd";
        case Switchable::YES:
            return "YES";
        case Switchable::NO:
            return "NO";
        }
        // Reached only when the value matches no case above.
        return "?";
    }
    static std::string name(Caption control) {
        switch (control) {
        case Caption::tword:
            return "tword";
        case Caption::phase:
            return "phase";
        case Caption::rawscore:
            return "rawscore";
        case Caption::adjscore:
            return "adjscore";
        }
        return "?";
    }
};

class FakeClock final : public Clock {
public:
    // Stays fixed until a test assigns it, so repeated reads agree.
    unsigned value = 0;
    [[nodiscard]] unsigned utcMillisecondOfDay() const override { return value; }
};

} // namespace quorvel::testing
