// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/lines.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quorvel::LineSplitter;

namespace {

struct Line {
    std::string text;
    bool tooLong = false;
    friend bool operator==(const Line&, const Line&) = default;
};

void PrintTo(const Line& line, std::ostream* os) {
    *os << '"' << line.text << '"' << (line.tooLong ? " (too long)" : "");
}

// The lines of `text` fed in pieces cut at `cuts`.
std::vector<Line> split(std::string_view text, std::vector<std::size_t> cuts,
                        std::size_t maxLength = LineSplitter::unlimited) {
    LineSplitter splitter(maxLength);
    std::vector<Line> lines;
    const auto collect = [&lines](std::string_view line, bool tooLong) {
        lines.push_back({std::string(line), tooLong});
    };
    std::size_t from = 0;
    cuts.push_back(text.size());
    for (const std::size_t cut : cuts) {
        splitter.feed(text.substr(from, cut - from), collect);
        from = cut;
    }
    splitter.finish(collect);
    return lines;
}

} // namespace

// Wherever a block of input ends, the lines are the same as for the whole text: a CR LF cut
// in two is still one line end.
TEST(LineSplitter, PiecesGiveTheLinesOfTheWhole) {
    const std::string text = "a\r\nbc\rd\n\r\ne\r\r\nf";
    const std::vector<Line> whole = split(text, {});
    EXPECT_EQ(whole, (std::vector<Line>{{"a"}, {"bc"}, {"d"}, {""}, {"e"}, {""}, {"f"}}));
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        EXPECT_EQ(split(text, {cut}), whole) << "cut at " << cut;
        for (std::size_t second = cut; second <= text.size(); ++second) {
            EXPECT_EQ(split(text, {cut, second}), whole) << "cuts at " << cut << ", " << second;
        }
    }
}

// Line ends are searched for several bytes at a time: each kind is found at any place of a
// line of any length.
TEST(LineSplitter, FindsEachLineEndAtAnyPlace) {
    for (const std::string_view end : {"\n", "\r", "\r\n"}) {
        for (std::size_t length = 0; length <= 40; ++length) {
            const std::string line(length, 'x');
            const std::string text = line + std::string(end) + line + "y" + std::string(end);
            EXPECT_EQ(split(text, {}), (std::vector<Line>{{line}, {line + "y"}}))
                << "length " << length << ", end " << int(end.front());
        }
    }
}

TEST(LineSplitter, NoLineAfterTheLastLineEnd) {
    EXPECT_EQ(split("a\r\n", {}), (std::vector<Line>{{"a"}}));
    EXPECT_EQ(split("a\r", {1}), (std::vector<Line>{{"a"}}));
    EXPECT_EQ(split("", {}), (std::vector<Line>{}));
    EXPECT_EQ(split("\n", {}), (std::vector<Line>{{""}}));
}

// A line over the limit is handed out cut to the limit and marked, in one piece or many, and
// the lines after it are read as usual.
TEST(LineSplitter, LongLineIsCutAndMarked) {
    const std::string text = "abcdefgh\nabcd\nabcde\nxy";
    const std::vector<Line> expected{{"abcd", true}, {"abcd"}, {"abcd", true}, {"xy"}};
    EXPECT_EQ(split(text, {}, 4), expected);
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        EXPECT_EQ(split(text, {cut}, 4), expected) << "cut at " << cut;
    }
    EXPECT_EQ(split("abcdefgh", {1, 2, 3, 5}, 4), (std::vector<Line>{{"abcd", true}}));
}

TEST(ForEachLine, WholeText) {
    std::vector<std::string> lines;
    quorvel::forEachLine("one\r\ntwo\rthree\n",
                         [&lines](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}
