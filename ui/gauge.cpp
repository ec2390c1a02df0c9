// SPDX-License-Identifier: GPL-3.0-or-later
#include "gauge.h"

#include "quorvel/scoring.h"

#include <QAccessible>
#include <QPainter>

namespace quorvel::ui {

namespace {
constexpr int percentPerStep = 100 / quorvel::gaugeMaximum;
} // namespace

int gaugeFill(int value, int innerHeight) {
    if (innerHeight <= 0) {
        return 0;
    }
    return innerHeight * quorvel::clampGauge(value) * percentPerStep / 100;
}

Gauge::Gauge(QColor bar, QColor background, QWidget* parent)
    : QWidget(parent), bar_(bar), background_(background) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Gauge::setValue(int value) {
    value = quorvel::clampGauge(value);
    if (value == value_) {
        return;
    }
    value_ = value;
    update();
    QAccessibleValueChangeEvent event(this, value_);
    QAccessible::updateAccessibility(&event);
}

void Gauge::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QRect outer = rect();
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    painter.fillRect(outer, Qt::black);
    const int filled = gaugeFill(value_, inner.height());
    const QRect empty(inner.left(), inner.top(), inner.width(), inner.height() - filled);
    painter.fillRect(empty, background_);
    painter.fillRect(QRect(inner.left(), empty.bottom() + 1, inner.width(), filled), bar_);
}

} // namespace quorvel::ui
