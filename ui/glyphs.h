#pragma once

#include <QString>
#include <string_view>

namespace quorvel::ui {

// How to draw a text of symbol-font character codes: the font family and the characters to
// show in it. With the symbol font installed the codes are used as they are; otherwise each code
// becomes its Unicode equivalent, drawn in an installed font that holds all of them.
struct Glyphs {
    QString family;
    QString text;
};

inline constexpr const char* symbolFamily = "Wingdings";

[[nodiscard]] Glyphs glyphs(std::string_view codes);

// The Unicode equivalent of one symbol-font code (the code itself as Latin-1 when it has none).
[[nodiscard]] char32_t glyphEquivalent(unsigned char code);

} // namespace quorvel::ui
