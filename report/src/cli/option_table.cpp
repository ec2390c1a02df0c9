// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/option_table.h"

#include "analysis/item_analysis.h"
#include "privacy/pseudonym.h"
#include "stats/indices.h"
#include "text/format.h"

#include <array>
#include <cctype>

namespace quorvel::report {

namespace {

using Result = std::optional<std::string>;

// Describes the command-line options in one table and derives the help text and a Markdown table
// from it. Each entry holds the spellings, the value's name, a group, a function that makes the
// help text and a function that applies the option. Applying writes to Options, or to ParseState
// where the outcome depends on another option, and returns a message when the value is refused.
// optionTable() hands the entries out, while optionHelp() and optionTableMarkdown() walk them in
// table order, so the order of entries is the order the reader sees.
void fileOption(std::optional<std::string>& target, const std::string& value) {
    // Assignment, not collection: when the option is given twice, the later file name replaces the
    // earlier one.
    target = value;
}

Result notEmpty(std::string_view option, const std::string& value) {
    // Only an empty value is refused; "-" and names that cannot be opened pass here. The message
    // names the option as the caller spells it, so -o with an empty value is reported as --output.
    if (value.empty()) {
        return "option " + std::string(option) + " needs a file name";
    }
    return std::nullopt;
}

// The size has to match the number of entries: one entry too many does not compile, but a size set
// too high leaves blank entries at the end, which the loops below would visit as well. The fields
// run short name, long name, other spelling, value name, a bool that is true just where the value
// is a FILE or KEYFILE, group, help and apply. Help texts end without a full stop, because
// optionTableMarkdown() adds one. They are functions so that limits and defaults can be put in
// from the constants.
const std::array<OptionSpec, 19> table = {{
    {"", "--csv", "", "", false, OptionGroup::output,
     [] {
         return std::string("write the CSV table to standard output, or to the --output file; "
                            "the default when no other output (--html, --xlsx, --long) is asked "
                            "for");
     },
     [](Options& o, ParseState&, const std::string&) -> Result {
         // csvPath is left alone, so --csv and --output work together in either order.
         o.csv = true;
         return std::nullopt;
     }},
    {"-o", "--output", "", "FILE", true, OptionGroup::output,
     [] { return std::string("write the CSV table to FILE"); },
     [](Options& o, ParseState&, const std::string& v) -> Result {
         if (auto e = notEmpty("--output", v)) {
             return e;
         }
         // Naming a file for the table also asks for the table, so --csv need not be given as
         // well.
         o.csv = true;
         fileOption(o.csvPath, v);
         return std::nullopt;
     }},
    {"", "--html", "", "FILE", true, OptionGroup::output,
     [] {
         return std::string("write the HTML report to FILE: one page, no scripts, nothing "
                            "fetched, fit to print; with --csv or --output as well, both are "
                            "written");
     },
     [](Options& o, ParseState&, const std::string& v) -> Result {
         if (auto e = notEmpty("--html", v)) {
             return e;
         }
         fileOption(o.htmlPath, v);
         return std::nullopt;
     }},
    {"", "--title", "", "TEXT", false, OptionGroup::output,
     [] { return "heading of the HTML report (default \"" + std::string(defaultTitle) + "\")"; },
     [](Options& o, ParseState&, const std::string& v) -> Result {
         o.title = v;
         return std::nullopt;
     }},
    {"", "--max-rows", "", "N", false, OptionGroup::output,
     [] {
         return "show at most N candidates in the HTML report's table (default " +
                std::to_string(defaultMaxRows) +
                "); the summaries still count every result, and the page says how many rows "
                "were left out";
     },
     [](Options& o, ParseState&, const std::string& v) -> Result {
         const auto n = parseNumber<int>(v);
         // Text that is no number and a negative number get the same message; 0 is accepted.
         if (!n || *n < 0) {
             return "--max-rows takes a whole number from 0, not '" + v + "'";
         }
         o.maxRows = *n;
         return std::nullopt;
     }},
    {"", "--xlsx", "", "FILE", true, OptionGroup::output,
     [] {
         return std::string("write a workbook to FILE: a sheet of summaries, one sheet per data "
                            "file (class), the files read with their dates, and the lines "
                            "skipped; numbers as numbers");
     },
     [](Options& o, ParseState&, const std::string& v) -> Result {
         if (auto e = notEmpty("--xlsx", v)) {
             return e;
         }
         fileOption(o.xlsxPath, v);
         return std::nullopt;
     }},
    {"", "--long", "", "FILE", true, OptionGroup::output,
     [] {
         return std::string("write the long table to FILE: one CSV row per result and band, for "
                            "statistics programs");
     },
     [](Options& o, ParseState&, const std::string& v) -> Result {
         if (auto e = notEmpty("--long", v)) {
             return e;
         }
         fileOption(o.longPath, v);
         return std::nullopt;
     }},
    {"", "--force", "", "", false, OptionGroup::output,
     [] {
         return std::string("overwrite an output file even when it holds result lines or is an "
                            "item record (an output never replaces an input)");
     },
     [](Options& o, ParseState&, const std::string&) -> Result {
         o.force = true;
         return std::nullopt;
     }},
    {"", "--items", "", "FILE", true, OptionGroup::items,
     [] {
         return "read an item record (repeat for several); the HTML report gains, per list "
                "and over the valid tests, the split-half reliability of the raw score, the "
                "adjusted score and the right answers with their standard errors (from " +
                std::to_string(minimumTestsForReliability) +
                " tests on), each item's share of yes answers and item-rest correlation, the "
                "pseudowords ranked by the lower end of their share's 95 % interval (from " +
                std::to_string(minimumAnswersToRank) +
                " answers on) and median response times per band; each test is checked "
                "against the result line of the same candidate and list, and every test "
                "without a result line, result line without a test and difference is named";
     },
     [](Options& o, ParseState&, const std::string& v) -> Result {
         if (auto e = notEmpty("--items", v)) {
             return e;
         }
         // Item records add up, unlike the output files: each --items appends one more input, in
         // the order given, and a file named twice is listed twice.
         o.itemInputs.push_back(v);
         return std::nullopt;
     }},
    {"", "--items-csv", "", "FILE", true, OptionGroup::items,
     [] {
         return std::string("write the per-item table to FILE ('-' standard output; the default "
                            "when only --items is given)");
     },
     [](Options& o, ParseState&, const std::string& v) -> Result {
         if (auto e = notEmpty("--items-csv", v)) {
             return e;
         }
         fileOption(o.itemsCsvPath, v);
         return std::nullopt;
     }},
    {"", "--include-invalid", "", "", false, OptionGroup::classes,
     [] {
         return std::string("count invalid results (every answer yes or no, too many false "
                            "alarms, a count above " +
                            std::to_string(itemsPerBand) +
                            ") in the summaries; they are left out by default");
     },
     [](Options& o, ParseState&, const std::string&) -> Result {
         o.includeInvalid = true;
         return std::nullopt;
     }},
    {"", "--include-joined", "", "", false, OptionGroup::classes,
     [] { return std::string("count the results of joined lines in the summaries"); },
     [](Options& o, ParseState&, const std::string&) -> Result {
         o.includeJoined = true;
         return std::nullopt;
     }},
    {"", "--pseudonymise", "--pseudonymize", "KEYFILE", true, OptionGroup::classes,
     [] {
         return "replace every name in every output by a keyed pseudonym, P- and " +
                std::to_string(Pseudonymiser::pseudonymHexDigits) +
                " hexadecimal digits of HMAC-SHA-256(key, name); the same key gives the same "
                "pseudonyms. The key is the file's bytes without a final line end, " +
                std::to_string(Pseudonymiser::minimumKeyBytes) + " to " +
                std::to_string(Pseudonymiser::maximumKeyBytes) +
                " bytes; keep it apart from the data";
     },
     [](Options& o, ParseState&, const std::string& v) -> Result {
         // The message uses this spelling even when the option was typed as --pseudonymize.
         if (auto e = notEmpty("--pseudonymise", v)) {
             return e;
         }
         fileOption(o.keyPath, v);
         return std::nullopt;
     }},
    {"", "--delimiter", "", "C", false, OptionGroup::csvFormat,
     [] { return std::string("CSV field delimiter: ',' (default), ';' or 'tab'"); },
     [](Options& o, ParseState& s, const std::string& v) -> Result {
         // The comparison is with whole strings, so v[0] is the entire value here, and an empty
         // value or one such as ";;" falls through to the message.
         if (v == "," || v == ";") {
             o.csvOptions.delimiter = v[0];
         } else if (v == "tab" || v == "\t") {
             o.csvOptions.delimiter = '\t';
         } else {
             return "--delimiter takes ',', ';' or 'tab', not '" + v + "'";
         }
         // Set only once the value has been accepted. It records that the delimiter was chosen,
         // which the character alone cannot show, since "," is also the default.
         s.delimiterGiven = true;
         return std::nullopt;
     }},
    {"", "--decimal-comma", "", "", false, OptionGroup::csvFormat,
     [] {
         return std::string("write decimals with ',' (and ';' as delimiter, unless --delimiter "
                            "says otherwise)");
     },
     [](Options&, ParseState& s, const std::string&) -> Result {
         // Kept in the parse state and not applied at once, because --delimiter may still follow.
         // Whether ';' becomes the delimiter can be settled only when all arguments have been
         // seen.
         s.decimalComma = true;
         return std::nullopt;
     }},
    {"", "--no-bom", "", "", false, OptionGroup::csvFormat,
     [] { return std::string("leave the UTF-8 byte order mark out of the CSV"); },
     [](Options& o, ParseState&, const std::string&) -> Result {
         o.csvOptions.byteOrderMark = false;
         return std::nullopt;
     }},
    {"", "--max-false-alarms", "", "N", false, OptionGroup::flags,
     [] {
         return "flag a result with N or more yes answers to the " + std::to_string(controlItems) +
                " control items (0 to " + std::to_string(controlItems) + ", default " +
                std::to_string(defaultMaxFalseAlarms) + ")";
     },
     [](Options& o, ParseState&, const std::string& v) -> Result {
         const auto n = parseNumber<int>(v);
         // Both ends of the range are allowed. As the help text puts the rule, N or more yes
         // answers, a limit of 0 is reached by every result.
         if (!n || *n < 0 || *n > controlItems) {
             return "--max-false-alarms takes a whole number from 0 to " +
                    std::to_string(controlItems) + ", not '" + v + "'";
         }
         o.maxFalseAlarms = *n;
         return std::nullopt;
     }},
    {"-h", "--help", "", "", false, OptionGroup::program,
     [] { return std::string("show this help, with the formulas, and exit"); },
     [](Options& o, ParseState&, const std::string&) -> Result {
         o.help = true;
         return std::nullopt;
     }},
    {"", "--version", "", "", false, OptionGroup::program,
     [] { return std::string("show the version and exit"); },
     [](Options& o, ParseState&, const std::string&) -> Result {
         o.version = true;
         return std::nullopt;
     }},
}};

// Words of `text` in lines of at most `width` characters, each after `indent`.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width,
                    std::size_t firstColumn) {
    // Lays out the words greedily. The caller has already filled the first line up to firstColumn,
    // so `indent` is put only before the lines that follow.
    std::string out;
    std::size_t column = firstColumn;
    bool first = true;
    while (!text.empty()) {
        const auto blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        // After the last word the rest becomes empty, which ends the loop. Two blanks in a row
        // give an empty word between them, so both are kept unless a line breaks there.
        text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        // The 1 is the blank before the word. With a width of 78 and column 70, a word of 7
        // characters ends at 78 and stays, while one of 8 moves to the next line. The first word
        // is never moved, and a word longer than a line is written whole, past the width. Sizes
        // are bytes, so the help texts line up as long as they are ASCII.
        if (!first && column + 1 + word.size() > width) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
        } else if (!first) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        first = false;
    }
    return out;
}

} // namespace

std::string_view groupHeading(OptionGroup group) {
    switch (group) {
    case OptionGroup::output:
        return "Output:";
    case OptionGroup::items:
        return "Item records (quorvel_items.tsv, written by the test when that file exists):";
    case OptionGroup::classes:
        // Headings are not passed through wrapped(), so a long one carries its own line break.
        return "Classes and research (each data file is a class, named by its path relative\n"
               "to the working folder; the page pools the versions 5K and 5Kv of a language):";
    case OptionGroup::csvFormat:
        return "CSV format (UTF-8, RFC 4180, rows end in CR LF):";
    case OptionGroup::flags:
        return "Flags:";
    case OptionGroup::program:
        return "Program:";
    }
    // Reached only by a value that is none of the cases above. As the switch has no default, a
    // compiler can warn when a new group lacks its heading.
    return "";
}

std::span<const OptionSpec> optionTable() {
    // The span points into the static table, so nothing is copied.
    return table;
}

// Gives "-o, --output FILE" for an option with all three parts and "--csv" for one with just a
// long name. The other spelling is left out; the callers that want it add it to the help text.
std::string optionSynopsis(const OptionSpec& option) {
    std::string text;
    if (!option.shortName.empty()) {
        text += std::string(option.shortName) + ", ";
    }
    text += option.longName;
    if (!option.value.empty()) {
        text += " " + std::string(option.value);
    }
    return text;
}

std::string optionTableMarkdown() {
    std::string out = "| Option | Meaning |\n|---|---|\n";
    for (const OptionSpec& option : table) {
        std::string cell = "`" + std::string(option.longName);
        if (!option.value.empty()) {
            cell += " " + std::string(option.value);
        }
        cell += "`";
        if (!option.shortName.empty()) {
            // The short name gets its own code span in front, as in `-o`, `--output FILE`.
            cell = "`" + std::string(option.shortName) + "`, " + cell;
        }
        std::string meaning = option.help();
        // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
        // first.
        meaning[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(meaning[0])));
        if (!option.alias.empty()) {
            meaning += " (also spelt `" + std::string(option.alias) + "`)";
        }
        // A '|' in a help text would start a new column, as nothing is escaped here.
        out += "| " + cell + " | " + meaning + ". |\n";
    }
    return out;
}

std::string optionHelp() {
    constexpr std::size_t column = 27;
    constexpr std::size_t width = 78;
    std::string out;
    // Counts through the groups by number, which needs enumerators without gaps from 0 and
    // `program` as the last. A group placed after it would be missing from the help.
    for (int g = 0; g <= static_cast<int>(OptionGroup::program); ++g) {
        const auto group = static_cast<OptionGroup>(g);
        out += std::string(groupHeading(group)) + "\n";
        for (const OptionSpec& option : table) {
            if (option.group != group) {
                continue;
            }
            // Six blanks stand in for the width of "  -o, ", so the long names line up whether or
            // not there is a short one.
            std::string head =
                (option.shortName.empty() ? "      " : "  ") + optionSynopsis(option);
            // At least one blank has to separate the option from its description. "
            // --max-false-alarms N" has 26 characters and just fits before column 27; "
            // --pseudonymise KEYFILE" has 28, so its description starts on a new line. Either way
            // the text begins at column 27, which is why wrapped() gets `column` both as indent
            // and as first column.
            if (head.size() + 1 > column) {
                head += "\n" + std::string(column, ' ');
            } else {
                head += std::string(column - head.size(), ' ');
            }
            std::string help = option.help();
            if (!option.alias.empty()) {
                help += " (also " + std::string(option.alias) + ")";
            }
            out += head + wrapped(help, column, width, column) + "\n";
        }
    }
    return out;
}

} // namespace quorvel::report
