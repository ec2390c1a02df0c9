// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/testing/fake_view.h"

#include "quorvel/error.h"
#include "quorvel/scoring.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace quorvel::testing {

namespace {

// Control names in the order of their enums.
constexpr std::array switchableNames{"id", "wdfiles", "code", "idok", "nextwd", "YES", "NO"};
constexpr std::array hideableNames{"nextwd", "Panel2"};
constexpr std::array captionNames{"tword", "phase", "rawscore", "adjscore"};

template <typename Names, typename Enum> std::string nameIn(const Names& names, Enum control) {
    const auto index = static_cast<std::size_t>(control);
    return index < names.size() ? names[index] : "?";
}

} // namespace

void FakeView::setEnabled(Switchable control, bool on) {
    enabled[control] = on;
    if (keepLog) {
        log.push_back((on ? "enable " : "disable ") + name(control));
    }
}

void FakeView::hide(Hideable control) {
    hidden.insert(control);
    if (keepLog) {
        log.push_back("hide " + name(control));
    }
}

void FakeView::setText(Caption control, const std::string& text) {
    texts[control] = text;
    if (keepLog) {
        log.push_back("text " + name(control) + "=" + text);
    }
}

void FakeView::setGauge(int level, int value) {
    if (value != clampGauge(value)) {
        throw std::out_of_range("gauge value " + std::to_string(value));
    }
    gauges.at(static_cast<std::size_t>(level)) = value;
    if (keepLog) {
        log.push_back("gauge " + std::to_string(level) + "=" + std::to_string(value));
    }
}

void FakeView::startTimer() {
    if (timerFails) {
        throw Error("Not enough timers available");
    }
    timerOn = true;
    if (keepLog) {
        log.emplace_back("timer on");
    }
}

bool FakeView::isEnabled(Switchable control) const {
    const auto it = enabled.find(control);
    return it != enabled.end() && it->second;
}

std::string FakeView::name(Switchable control) {
    return nameIn(switchableNames, control);
}

std::string FakeView::name(Hideable control) {
    return nameIn(hideableNames, control);
}

std::string FakeView::name(Caption control) {
    return nameIn(captionNames, control);
}

} // namespace quorvel::testing
