// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "layout.h"
#include "quorvel/view.h"

#include <functional>
#include <string>

namespace quorvel::ui {

class Ticker;

// The window as the test engine sees it: each request of a step carried out on the control it
// names. Texts cross here between the engine's Windows-1252 bytes and Qt's text.
class FormView final : public quorvel::View {
public:
    // `onTick` is what Timer1 runs once `startTimer` has switched it on.
    FormView(const Controls& controls, Ticker& timer, std::function<void()> onTick);

    void setEnabled(quorvel::Switchable control, bool enabled) override;
    void hide(quorvel::Hideable control) override;
    void setText(quorvel::Caption control, const std::string& text) override;
    void setGauge(int level, int value) override;
    [[nodiscard]] int listIndex() const override;
    [[nodiscard]] std::string listText() const override;
    [[nodiscard]] int codeValue() const override;
    [[nodiscard]] std::string idText() const override;
    void startTimer() override;

private:
    const Controls& c_;
    Ticker& timer_;
    std::function<void()> onTick_;
};

} // namespace quorvel::ui
