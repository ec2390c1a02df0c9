// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/encoding.h"

#include "quorvel/cp1252.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quorvel::report {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD"; // U+FFFD

bool isControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

} // namespace

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        appendUtf8(out, cp1252ToUnicode(byte));
    }
    return out;
}

void Utf8Check::feed(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (valid_ && p < end) {
        if (need_ > 0) {
            if (*p < low_ || *p > high_) {
                valid_ = false;
                return;
            }
            low_ = 0x80;
            high_ = 0xBF;
            --need_;
            ++p;
            continue;
        }
        // Runs of ASCII, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            p += 8;
        }
        if (p == end) {
            return;
        }
        const unsigned char c = *p++;
        if (c < 0x80) {
            continue;
        }
        nonAscii_ = true;
        if (c >= 0xC2 && c <= 0xDF) {
            need_ = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need_ = 2;
            low_ = c == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            high_ = c == 0xED ? 0x9F : 0xBF; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            need_ = 3;
            low_ = c == 0xF0 ? 0x90 : 0x80;
            high_ = c == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
        } else {
            valid_ = false;
        }
    }
}

bool isValidUtf8(std::string_view bytes) {
    Utf8Check check;
    check.feed(bytes);
    return check.valid();
}

void appendDisplayText(std::string& out, std::string_view bytes, Encoding encoding) {
    // Most names are plain ASCII, the same in every encoding.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        out += bytes;
        return;
    }
    if (encoding == Encoding::utf8) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c < 0x20 || c == 0x7F) {
                out += replacement;
            } else if (c == 0xC2 && i + 1 < bytes.size() &&
                       static_cast<unsigned char>(bytes[i + 1]) <= 0x9F) {
                out += replacement; // a C1 control character
                ++i;
            } else {
                out += static_cast<char>(c);
            }
        }
        return;
    }
    for (const char c : bytes) {
        const char32_t cp = cp1252ToUnicode(static_cast<unsigned char>(c));
        if (isControl(cp)) {
            out += replacement;
        } else {
            appendUtf8(out, cp);
        }
    }
}

std::string displayText(std::string_view bytes, Encoding encoding) {
    std::string out;
    appendDisplayText(out, bytes, encoding);
    return out;
}

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string shortened(std::string_view utf8, std::size_t characters) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && count++ == characters) {
            return std::string(utf8.substr(0, i)) + "...";
        }
    }
    return std::string(utf8);
}

} // namespace quorvel::report
