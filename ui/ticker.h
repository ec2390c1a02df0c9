// SPDX-License-Identifier: GPL-3.0-or-later
// The window's repeating timer, Timer1, which turns the phase sign after the end.
#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

namespace quorvel::ui {

class Ticker {
public:
    virtual ~Ticker() = default;
    // Starts calling `tick` every `interval` in place of what it called before; false when no
    // timer can be had.
    [[nodiscard]] virtual bool start(std::chrono::milliseconds interval,
                                     std::function<void()> tick) = 0;
};

// A Qt timer.
class QtTicker final : public Ticker {
public:
    QtTicker();
    [[nodiscard]] bool start(std::chrono::milliseconds interval,
                             std::function<void()> tick) override;

private:
    QTimer timer_;
    std::function<void()> tick_;
};

} // namespace quorvel::ui
