// SPDX-License-Identifier: GPL-3.0-or-later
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

// How the texts of a data file are read. A file that is valid UTF-8 and holds bytes above
// 0x7F is UTF-8 (an editor saved it); any other file is Windows-1252, as the test program
// writes it.
enum class Encoding { unknown, windows1252, utf8 };

// Checks bytes for valid UTF-8, in pieces of any size: shortest forms only, no surrogates,
// nothing above U+10FFFF.
class Utf8Check {
public:
    void feed(std::string_view bytes);

    // Valid so far, with no character cut off at the end.
    [[nodiscard]] bool valid() const { return valid_ && need_ == 0; }
    [[nodiscard]] bool nonAscii() const { return nonAscii_; }
    // What a whole text checked this way is read as.
    [[nodiscard]] Encoding encoding() const {
        return valid() && nonAscii_ ? Encoding::utf8 : Encoding::windows1252;
    }

private:
    bool valid_ = true;
    bool nonAscii_ = false;
    int need_ = 0;             // continuation bytes still to come
    unsigned char low_ = 0x80; // range of the next continuation byte
    unsigned char high_ = 0xBF;
};

[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// A text of a data file as the outputs show it, appended to out in UTF-8: read as
// `encoding` (UTF-8 text must be valid), with every control character (C0, DEL, C1, among them
// NUL and tab) replaced by U+FFFD, so that none reaches a table, a page or a terminal raw.
void appendDisplayText(std::string& out, std::string_view bytes, Encoding encoding);

[[nodiscard]] std::string displayText(std::string_view bytes, Encoding encoding);

// Leading and trailing blanks and tabs taken off.
[[nodiscard]] std::string_view trimBlanks(std::string_view text);

// A display text cut to at most `characters` characters, with "..." when cut.
[[nodiscard]] std::string shortened(std::string_view utf8, std::size_t characters);

} // namespace quorvel::report
