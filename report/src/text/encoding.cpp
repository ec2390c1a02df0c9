// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/encoding.h"

#include "quorvel/cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace quorvel::report {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD"; // U+FFFD

constexpr bool isControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Whether all bytes are printable ASCII (0x20 to 0x7E), eight at a time.
bool printableAscii(std::string_view bytes) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highBits = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes.data() + i, sizeof w);
        const std::uint64_t below = (w - 0x20 * ones) & ~w; // a byte under 0x20 (or above 0x7F)
        const std::uint64_t del = w ^ (0x7F * ones);        // a zero byte where w holds 0x7F
        const std::uint64_t isDel = (del - ones) & ~del;
        if (((w | below | isDel) & highBits) != 0) {
            return false;
        }
    }
    for (; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || c >= 0x7F) {
            return false;
        }
    }
    return true;
}

// The display form of every byte of Windows-1252: its character in UTF-8, or U+FFFD for a
// control character.
struct ShownByte {
    std::array<char, 3> bytes{};
    std::uint8_t length = 0;
};

constexpr std::array<ShownByte, 256> shownBytes = [] {
    std::array<ShownByte, 256> all{};
    for (unsigned b = 0; b < 256; ++b) {
        const char32_t cp = cp1252ToUnicode(static_cast<unsigned char>(b));
        ShownByte& shown = all[b];
        if (isControl(cp)) {
            shown = {{replacement[0], replacement[1], replacement[2]}, 3};
        } else if (cp < 0x80) {
            shown = {{static_cast<char>(cp)}, 1};
        } else if (cp < 0x800) {
            shown = {{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))},
                     2};
        } else {
            shown = {{static_cast<char>(0xE0 | (cp >> 12)),
                      static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                      static_cast<char>(0x80 | (cp & 0x3F))},
                     3};
        }
    }
    return all;
}();

void appendShownWindows1252(std::string& out, std::string_view bytes) {
    constexpr std::size_t chunk = 256;
    std::array<char, 3 * chunk> shown; // filled before it is read
    for (std::size_t start = 0; start < bytes.size(); start += chunk) {
        char* at = shown.data();
        for (const char c : bytes.substr(start, chunk)) {
            const ShownByte& b = shownBytes[static_cast<unsigned char>(c)];
            std::memcpy(at, b.bytes.data(), 3);
            at += b.length;
        }
        out.append(shown.data(), std::size_t(at - shown.data()));
    }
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
    if (printableAscii(bytes)) {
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
    appendShownWindows1252(out, bytes);
}

std::string displayText(std::string_view bytes, Encoding encoding) {
    std::string out;
    appendDisplayText(out, bytes, encoding);
    return out;
}

std::string_view trimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t first = 0;
    std::size_t end = text.size();
    while (first < end && blank(text[first])) {
        ++first;
    }
    while (end > first && blank(text[end - 1])) {
        --end;
    }
    return text.substr(first, end - first);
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
