// SPDX-License-Identifier: GPL-3.0-or-later
#include "style.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quorvel::ui {

namespace {
constexpr double designDpi = 96.0;
} // namespace

Scale Scale::ofScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return Scale(screen ? screen->logicalDotsPerInchY() / designDpi : 1.0);
}

Scale Scale::fittingScreen(QSize design) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const Scale scale = ofScreen();
    if (!screen) {
        return scale;
    }
    return Scale(fittingFactor(scale.factor(), design, screen->availableGeometry().size()));
}

double fittingFactor(double factor, QSize design, QSize available) {
    // Borders of a few pixels and a title bar.
    constexpr int frameWidth = 16;
    constexpr int frameHeight = 48;
    if (design.isEmpty() || available.isEmpty()) {
        return factor;
    }
    const double across = static_cast<double>(available.width() - frameWidth) / design.width();
    const double down = static_cast<double>(available.height() - frameHeight) / design.height();
    const double fits = std::min(across, down);
    // Scaled down to nothing, the window would show nothing at all; a quarter is readable.
    return std::max(std::min(factor, fits), std::min(factor, 0.25));
}

QPalette windowPalette() {
    // The colours of the window's light design: grey button faces, black text, white boxes.
    const QColor face(239, 239, 239);
    const QColor disabledText(190, 190, 190);
    QPalette palette(colour::black, face, face.lighter(150), face.darker(150), face.darker(130),
                     colour::black, Qt::white, Qt::white, face);
    palette.setColor(QPalette::Midlight, face.darker(130).lighter(110));
    palette.setColor(QPalette::Shadow, face.darker(150).darker(135));
    palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0, 0, 255));
    palette.setColor(QPalette::LinkVisited, QColor(255, 0, 255));
    palette.setColor(QPalette::AlternateBase, face.darker(105));
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    palette.setColor(QPalette::ToolTipText, colour::black);
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, face);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    palette.setColor(QPalette::Disabled, QPalette::Shadow,
                     face.darker(150).darker(135).lighter(150));
    palette.setColor(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    return palette;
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
