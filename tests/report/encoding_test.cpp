// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/encoding.h"

#include <gtest/gtest.h>
#include <set>

using namespace quorvel::report;

// Checks how Windows-1252 bytes become UTF-8, from three sides. A table of single bytes, one
// parameterized test per entry, pins exact results where the code page differs from Latin-1 or has
// no character. A loop over 1 to 255 then checks output length and uniqueness, and a whole text
// shows that conversion also holds for bytes in sequence.
struct ByteCase {
    unsigned char byte;
    const char* utf8;
};

// GoogleTest finds this through the argument's type and uses it in failure messages instead of
// dumping the struct's raw bytes. Without int() the byte would be streamed as a character.
void PrintTo(const ByteCase& c, std::ostream* os) {
    *os << "byte " << int(c.byte);
}

class Windows1252 : public ::testing::TestWithParam<ByteCase> {};

TEST_P(Windows1252, ConvertsByte) {
    const std::string in(1, static_cast<char>(GetParam().byte));
    EXPECT_EQ(windows1252ToUtf8(in), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(CodePage, Windows1252,
                         ::testing::Values(ByteCase{'A', "A"}, ByteCase{0x7F, "\x7F"},
                                           ByteCase{0x80, "\u20AC"},   // euro sign
                                           ByteCase{0x81, "\xC2\x81"}, // unassigned: U+0081
                                           ByteCase{0x8A, "\u0160"},   // S caron
                                           ByteCase{0x8D, "\xC2\x8D"}, // unassigned
                                           ByteCase{0x8F, "\xC2\x8F"}, // unassigned
                                           ByteCase{0x90, "\xC2\x90"}, // unassigned
                                           ByteCase{0x92, "\u2019"}, // right single quotation mark
                                           ByteCase{0x93, "\u201C"}, ByteCase{0x94, "\u201D"},
                                           ByteCase{0x96, "\u2013"},   // en dash
                                           ByteCase{0x99, "\u2122"},   // trade mark
                                           ByteCase{0x9D, "\xC2\x9D"}, // unassigned
                                           ByteCase{0x9F, "\u0178"},   // Y diaeresis
                                           ByteCase{0xA0, "\u00A0"}, ByteCase{0xC5, "\u00C5"},
                                           ByteCase{0xE7, "\u00E7"}, // c cedilla, as in Francais
                                           ByteCase{0xFF, "\u00FF"}));

TEST(Windows1252Text, EveryByteGivesItsOwnCharacter) {
    std::set<std::string> seen;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. Byte 0 is not covered.
    for (int b = 1; b < 256; ++b) {
        const std::string utf8 = windows1252ToUtf8(std::string(1, static_cast<char>(b)));
        // The expected length follows from the lead byte produced: 0x80 becomes E2 82 AC, three
        // bytes, while 0xE7 becomes C3 A7, two.
        EXPECT_EQ(utf8.size(), b < 0x80 ? 1u : (utf8[0] == '\xE2' || utf8[0] == '\xEF' ? 3u : 2u))
            << b;
        // insert() reports false in second when the same text is already in the set.
        EXPECT_TRUE(seen.insert(utf8).second) << "byte " << b << " maps like another";
    }
}

TEST(Windows1252Text, ConvertsAWholeName) {
    // The literal is split because a hex escape takes in every hex digit after it: \xE7 followed
    // directly by "a" would be read as one larger number.
    EXPECT_EQ(windows1252ToUtf8("Fran\xE7"
                                "ais \x93"
                                "Zo\xEB\x94 \x80"
                                "5"),
              "Fran\u00E7ais \u201CZo\u00EB\u201D \u20AC5");
    EXPECT_EQ(windows1252ToUtf8(""), "");
}
