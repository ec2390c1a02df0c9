// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"
#include "cli/option_table.h"

#include <algorithm>

namespace quorvel::report {

namespace {

const OptionSpec* findOption(std::string_view name) {
    const auto table = optionTable();
    const auto found = std::find_if(table.begin(), table.end(), [name](const OptionSpec& o) {
        return name == o.longName || (!o.shortName.empty() && name == o.shortName) ||
               (!o.alias.empty() && name == o.alias);
    });
    return found == table.end() ? nullptr : &*found;
}

// What the options say together, once all are read.
std::optional<std::string> settle(Options& options, const ParseState& state) {
    if (state.decimalComma) {
        options.csvOptions.decimalMark = ',';
        if (!state.delimiterGiven) {
            options.csvOptions.delimiter = ';';
        } else if (options.csvOptions.delimiter == ',') {
            return "--decimal-comma needs a delimiter other than ','";
        }
    }
    if (options.help || options.version) {
        return std::nullopt;
    }
    if (options.inputs.empty() && options.itemInputs.empty()) {
        return "no data file given";
    }
    if (options.itemsCsvPath && options.itemInputs.empty()) {
        return "--items-csv needs item records (--items FILE)";
    }
    if (!options.htmlPath && !options.itemsCsvPath && !options.xlsxPath && !options.longPath) {
        if (options.inputs.empty()) {
            options.itemsCsvPath = "-"; // item records alone: their table
        } else {
            options.csv = true;
        }
    }
    return std::nullopt;
}

} // namespace

std::variant<Options, UsageError> parseArguments(const std::vector<std::string>& args) {
    Options options;
    ParseState state;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (onlyFiles || arg == "-" || !arg.starts_with("-")) {
            options.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        // "--name=value" and "--name value" alike.
        std::optional<std::string> value;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.erase(eq);
        }
        const OptionSpec* option = findOption(arg);
        if (option == nullptr || (option->value.empty() && value)) {
            return UsageError{"unknown option '" + args[i] + "'"};
        }
        if (!option->value.empty() && !value) {
            if (i + 1 >= args.size()) {
                return UsageError{"option " + arg + " needs a value"};
            }
            value = args[++i];
        }
        if (option->takesFile && value->starts_with("--")) {
            return UsageError{"option " + arg + " needs a file name, not '" + *value +
                              "' (write ./" + *value + " for a file of that name)"};
        }
        if (auto wrong = option->apply(options, state, value.value_or(""))) {
            return UsageError{*wrong};
        }
    }
    if (auto wrong = settle(options, state)) {
        return UsageError{*wrong};
    }
    return options;
}

} // namespace quorvel::report
