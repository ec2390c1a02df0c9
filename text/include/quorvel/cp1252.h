// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>

namespace quorvel {

// Windows-1252, the code page of every text the program reads, shows and writes.

namespace detail {
// Characters of the bytes 0x80 to 0x9F; the five unassigned bytes stand for themselves.
inline constexpr std::array<char32_t, 32> cp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};
} // namespace detail

// The character a byte stands for; outside 0x80-0x9F it is the code point of the same value.
[[nodiscard]] constexpr char32_t cp1252ToUnicode(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? detail::cp1252High[byte - 0x80] : byte;
}

// The byte for a character, or nothing when the code page cannot hold it.
[[nodiscard]] constexpr std::optional<unsigned char> unicodeToCp1252(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
        return static_cast<unsigned char>(ch);
    }
    for (unsigned i = 0; i < detail::cp1252High.size(); ++i) {
        if (detail::cp1252High[i] == ch) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

// Appends the UTF-8 form of a character of the code page (all lie below U+10000).
inline void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

} // namespace quorvel
