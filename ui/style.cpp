// SPDX-License-Identifier: GPL-3.0-or-later
#include "style.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quorvel::ui {

namespace {
constexpr double designDpi = 96.0;
} // namespace

Scale Scale::ofScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return Scale(screen ? screen->logicalDotsPerInchY() / designDpi : 1.0);
}

int Scale::px(int designPixels) const {
    return static_cast<int>(designPixels * factor_ + 0.5);
}

QRect Scale::at(int left, int top, int width, int height) const {
    return {px(left), px(top), px(width), px(height)};
}

QFont Scale::textFont(int designPixels) const {
    return boldFont(QLatin1String(textFamily), px(designPixels));
}

// Flat boxes with a one-pixel border and silver text, yellow while they hold the focus; their
// buttons grow with the scale.
QString Scale::navyBoxStyle() const {
    return QStringLiteral(
               "QLineEdit, QComboBox, QSpinBox { background: #000080; color: #c0c0c0;"
               " border: 1px solid black; border-radius: 0px; padding: 0px 1px; }"
               "QLineEdit:focus, QComboBox:focus, QSpinBox:focus { border-color: #ffff00; }"
               "QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled { color: #808080; }"
               "QSpinBox::up-button, QSpinBox::down-button { subcontrol-origin: border;"
               " width: %1px; background: #c0c0c0; border: 1px solid black; }"
               "QSpinBox::up-button { subcontrol-position: top right; }"
               "QSpinBox::down-button { subcontrol-position: bottom right; }"
               "QSpinBox::up-arrow { image: url(:/quorvel/up.png); }"
               "QSpinBox::down-arrow { image: url(:/quorvel/down.png); }"
               "QComboBox::drop-down { subcontrol-origin: padding;"
               " subcontrol-position: top right; width: %2px; background: #c0c0c0;"
               " border-left: 1px solid black; }"
               "QComboBox::down-arrow { image: url(:/quorvel/down.png); }"
               "QComboBox::down-arrow:disabled { image: url(:/quorvel/down-grey.png); }"
               "QSpinBox::up-arrow:disabled { image: url(:/quorvel/up-grey.png); }"
               "QSpinBox::down-arrow:disabled { image: url(:/quorvel/down-grey.png); }"
               "QComboBox QAbstractItemView { background: #000080; color: #c0c0c0;"
               " selection-background-color: #c0c0c0; selection-color: #000080;"
               " border: 1px solid black; }")
        .arg(px(11))
        .arg(px(13));
}

QFont boldFont(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

void setColours(QWidget* widget, const QColor& background, const QColor& text) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

} // namespace quorvel::ui
