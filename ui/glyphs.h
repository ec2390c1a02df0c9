// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QFont;
class QPainter;
class QRect;
#include <string_view>

namespace quorvel::ui {

// How to draw a text of symbol-font character codes: the font family and the characters to
// show in it. With the symbol font installed the codes are used as they are; otherwise each code
// becomes its Unicode equivalent, drawn in an installed font that holds all of them.
struct Glyphs {
    QString family;
    QString text;
    bool substituted = false; // Unicode equivalents in another font
};

inline constexpr const char* symbolFamily = "Wingdings";

[[nodiscard]] Glyphs glyphs(std::string_view codes);

// Draws `text` in `font` so that its ink sits whole and centred in `area`: at its own size where
// it fits, scaled down where it does not. For glyphs of a font that was not made for the
// control's size, whose line may be far taller than the control.
void drawFitted(QPainter& painter, const QRect& area, const QFont& font, const QString& text);

// The Unicode equivalent of one symbol-font code (the code itself as Latin-1 when it has none).
[[nodiscard]] char32_t glyphEquivalent(unsigned char code);

} // namespace quorvel::ui
