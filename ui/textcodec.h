// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the Windows-1252 code page: between the engine's bytes and Qt's text.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quorvel::ui {

// Windows-1252 bytes to text. Every byte has a character; the five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number.
[[nodiscard]] QString fromCp1252(std::string_view bytes);

// Text to Windows-1252 bytes. The text is first composed (Unicode NFC), so a letter typed or
// pasted as a base letter and a combining accent becomes the one accented byte where the code
// page has it; a character the code page cannot hold becomes '?'.
[[nodiscard]] std::string toCp1252(const QString& text);

} // namespace quorvel::ui
