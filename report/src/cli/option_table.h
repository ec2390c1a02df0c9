// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options of quorvel-report, once: the parser, the help and the README's table of options
// are made from this table.

#include "cli/cli.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::report {

// The headings of the help, in its order.
enum class OptionGroup { output, items, classes, csvFormat, flags, program };

[[nodiscard]] std::string_view groupHeading(OptionGroup group);

// What the parser keeps between options besides Options itself.
struct ParseState {
    bool delimiterGiven = false;
    bool decimalComma = false;
};

struct OptionSpec {
    std::string_view shortName; // "-o", or empty
    std::string_view longName;  // "--output"
    std::string_view alias;     // another spelling, or empty
    std::string_view value;     // what the value is called ("FILE", "N"); empty for a switch
    bool takesFile = false;     // a value that begins with "--" is refused
    OptionGroup group = OptionGroup::output;
    // The help text, with the defaults taken from the constants the program uses.
    std::string (*help)() = nullptr;
    // Applies the option; a message when its value is wrong.
    std::optional<std::string> (*apply)(Options&, ParseState&, const std::string& value) = nullptr;
};

[[nodiscard]] std::span<const OptionSpec> optionTable();

// The option as the help and the README name it: "-o, --output FILE".
[[nodiscard]] std::string optionSynopsis(const OptionSpec& option);

// The option table of the README, in Markdown, one row per option.
[[nodiscard]] std::string optionTableMarkdown();

// The options part of the help: each group under its heading, texts wrapped.
[[nodiscard]] std::string optionHelp();

} // namespace quorvel::report
