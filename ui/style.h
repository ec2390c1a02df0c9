// SPDX-License-Identifier: GPL-3.0-or-later
// The window's look in one place: its colours, its fonts and the scale from the 96 dpi design
// to the screen.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace quorvel::ui {

namespace colour {
inline const QColor navy{0, 0, 128};
inline const QColor silver{192, 192, 192};
inline const QColor yellow{255, 255, 0};
inline const QColor blue{0, 0, 255};
inline const QColor black{0, 0, 0};
inline const QColor highlight{255, 255, 255}; // lit edge of a raised or lowered frame
inline const QColor shadow{128, 128, 128};    // shaded edge
} // namespace colour

inline constexpr const char* textFamily = "Arial";
inline constexpr int defaultFontPixels = 11;

// Turns the layout's design pixels (96 dots per inch) into the screen's pixels. Where Qt scales
// the window itself the factor is 1; where it does not, it is the screen's dots per inch / 96.
class Scale {
public:
    explicit Scale(double factor = 1.0) : factor_(factor) {}
    // The scale of the primary screen.
    [[nodiscard]] static Scale ofScreen();
    // The scale of the primary screen, or where a window whose client area is `design` pixels
    // would not fit the screen's free area at that scale, the largest scale at which it fits.
    [[nodiscard]] static Scale fittingScreen(QSize design);

    [[nodiscard]] double factor() const { return factor_; }
    [[nodiscard]] int px(int designPixels) const;
    [[nodiscard]] QRect at(int left, int top, int width, int height) const;

    // Every font of the window is bold; text is in "Arial".
    [[nodiscard]] QFont textFont(int designPixels = defaultFontPixels) const;

    // The style sheet of the navy boxes of the set-up row (name, code and list choice).
    [[nodiscard]] QString navyBoxStyle() const;

private:
    double factor_;
};

// The largest factor not above `factor` at which a window whose client area is `design`
// pixels fits `available` with its frame around it (a frame of the size a desktop commonly
// draws, since the real one is known only once the window is shown).
[[nodiscard]] double fittingFactor(double factor, QSize design, QSize available);

// The palette of the whole window: the light colours it is designed in, whatever the desktop's
// theme, so that its buttons keep their face and black captions beside the silver panels.
[[nodiscard]] QPalette windowPalette();

// A bold font of `family`, `pixels` high on the screen. Font sizes are character heights without
// internal leading, that is em heights, which is what a pixel size means to Qt.
[[nodiscard]] QFont boldFont(const QString& family, int pixels);

// Sets the colour a widget fills itself with and the colour of its text.
void setColours(QWidget* widget, const QColor& background, const QColor& text);

} // namespace quorvel::ui
