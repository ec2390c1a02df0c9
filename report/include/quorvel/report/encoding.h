#pragma once

#include <string>
#include <string_view>

namespace quorvel::report {

// Converts Windows-1252 bytes to UTF-8, the whole code page: 0x80-0x9F give the typographic
// characters (euro sign, curly quotes, dashes, ...), 0xA0-0xFF the Latin-1 letters. The five
// bytes the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control
// characters of the same number, as Windows converts them.
[[nodiscard]] std::string windows1252ToUtf8(std::string_view bytes);

// The three bytes of the UTF-8 byte order mark.
inline constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

} // namespace quorvel::report
