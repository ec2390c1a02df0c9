// SPDX-License-Identifier: GPL-3.0-or-later
#include "ticker.h"

#include <utility>

namespace quorvel::ui {

QtTicker::QtTicker() {
    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        if (tick_) {
            tick_();
        }
    });
}

bool QtTicker::start(std::chrono::milliseconds interval, std::function<void()> tick) {
    tick_ = std::move(tick);
    timer_.start(interval);
    return timer_.isActive();
}

} // namespace quorvel::ui
