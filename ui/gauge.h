// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>

namespace quorvel::ui {

// Rows of a gauge's inside that its bar fills: value x 5 per cent of the inner height, rounded
// down (a gauge runs from 0 to 20). Values outside 0 to 20 count as the nearest end.
[[nodiscard]] int gaugeFill(int value, int innerHeight);

// A vertical bar gauge: a black one-pixel border, filled from the bottom in the bar colour.
class Gauge final : public QWidget {
    Q_OBJECT

public:
    Gauge(QColor bar, QColor background, QWidget* parent);

    [[nodiscard]] int value() const { return value_; }
    // Repaints, and tells a screen reader, only when the shown value changes.
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor bar_;
    QColor background_;
    int value_ = 0;
};

} // namespace quorvel::ui
