// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"
#include "text/format.h"

namespace quorvel::report {

// Turns the arguments into Options in one pass from left to right, then settles what depends on
// more than one option. Each argument is kept as an input or matched against the option names; a
// value comes from behind the "=" or from the next argument, which moves the loop's index on. The
// first wrong argument ends the parse with a UsageError. After the loop the decimal comma is
// reconciled with the delimiter, help and version return before an input is demanded, and a
// default output is chosen when none was named.
std::variant<Options, UsageError> parseArguments(const std::vector<std::string>& args) {
    Options options;
    bool delimiterGiven = false;
    bool decimalComma = false;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone "-" is an input, and so is an empty argument; after "--" even "-o" is taken as a
        // file name.
        if (onlyFiles || arg == "-" || !arg.starts_with("-")) {
            options.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        // "--name=value" and "--name value" alike.
        std::optional<std::string> inlineValue;
        // Cut at the first "=", so "--title=a=b" gives the value "a=b". Short options are not cut:
        // "-o=x" stays whole and ends as unknown.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.erase(eq);
        }
        // Call it once per option: without an inline value each call uses up another argument.
        // "--title=" gives an empty value, whereas "--title" as the last argument gives none.
        const auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) {
                return inlineValue;
            }
            if (i + 1 < args.size()) {
                return args[++i];
            }
            return std::nullopt;
        };
        // A switch written with a value, as in "--csv=yes", fails its own branch and falls through
        // to the unknown-option error.
        const auto noValue = [&]() { return !inlineValue.has_value(); };

        if ((arg == "-h" || arg == "--help") && noValue()) {
            options.help = true;
        } else if (arg == "--version" && noValue()) {
            options.version = true;
        } else if (arg == "--csv" && noValue()) {
            options.csv = true;
        } else if (arg == "--no-bom" && noValue()) {
            options.csvOptions.byteOrderMark = false;
        } else if (arg == "--decimal-comma" && noValue()) {
            decimalComma = true;
        } else if (arg == "--force" && noValue()) {
            options.force = true;
        } else if (arg == "--include-joined" && noValue()) {
            options.includeJoined = true;
        } else if (arg == "--include-invalid" && noValue()) {
            options.includeInvalid = true;
        } else if (arg == "-o" || arg == "--output" || arg == "--html" || arg == "--title" ||
                   arg == "--max-false-alarms" || arg == "--max-rows" || arg == "--delimiter" ||
                   arg == "--items" || arg == "--items-csv" || arg == "--xlsx" || arg == "--long" ||
                   arg == "--pseudonymise" || arg == "--pseudonymize") {
            const auto v = value();
            if (!v) {
                return UsageError{"option " + arg + " needs a value"};
            }
            // Without this check "--output --html page.html" would write a table to a file called
            // "--html". A title may well begin with dashes, and the other exempt options check
            // their values themselves.
            const bool takesFile = arg != "--title" && arg != "--max-false-alarms" &&
                                   arg != "--max-rows" && arg != "--delimiter";
            if (takesFile && v->starts_with("--")) {
                return UsageError{"option " + arg + " needs a file name, not '" + *v +
                                  "' (write ./" + *v + " for a file of that name)"};
            }
            if (arg == "--xlsx" || arg == "--long" || arg == "--pseudonymise" ||
                arg == "--pseudonymize") {
                if (v->empty()) {
                    return UsageError{"option " + arg + " needs a file name"};
                }
                (arg == "--xlsx"   ? options.xlsxPath
                 : arg == "--long" ? options.longPath
                                   : options.keyPath) = *v;
            } else if (arg == "-o" || arg == "--output") {
                if (v->empty()) {
                    return UsageError{"option " + arg + " needs a file name"};
                }
                // Naming the file is enough to ask for the table; "-o t.csv" needs no --csv beside
                // it.
                options.csv = true;
                options.csvPath = *v;
            } else if (arg == "--html") {
                if (v->empty()) {
                    return UsageError{"option --html needs a file name"};
                }
                options.htmlPath = *v;
            } else if (arg == "--items" || arg == "--items-csv") {
                if (v->empty()) {
                    return UsageError{"option " + arg + " needs a file name"};
                }
                if (arg == "--items") {
                    // Repeated --items add up, while for the options that take one path the last
                    // one given wins.
                    options.itemInputs.push_back(*v);
                } else {
                    options.itemsCsvPath = *v;
                }
            } else if (arg == "--title") {
                options.title = *v;
            } else if (arg == "--max-false-alarms") {
                const auto n = parseNumber<int>(*v);
                if (!n || *n < 0 || *n > 20) {
                    return UsageError{
                        "--max-false-alarms takes a whole number from 0 to 20, not '" + *v + "'"};
                }
                options.maxFalseAlarms = *n;
            } else if (arg == "--max-rows") {
                const auto n = parseNumber<int>(*v);
                if (!n || *n < 0) {
                    return UsageError{"--max-rows takes a whole number from 0, not '" + *v + "'"};
                }
                options.maxRows = *n;
            } else {
                if (*v == "," || *v == ";") {
                    options.csvOptions.delimiter = (*v)[0];
                } else if (*v == "tab" || *v == "\t") {
                    options.csvOptions.delimiter = '\t';
                } else {
                    return UsageError{"--delimiter takes ',', ';' or 'tab', not '" + *v + "'"};
                }
                // Noted even when the value equals the default, so that an explicit "," is refused
                // with --decimal-comma instead of being replaced unasked.
                delimiterGiven = true;
            }
        } else {
            // Shows args[i], since arg has lost its "=value" by now; i still points at this
            // argument because no value was taken.
            return UsageError{"unknown option '" + args[i] + "'"};
        }
    }
    // Done after the loop because --delimiter may follow --decimal-comma. With "," for both, 1,5
    // would read as two fields; an unstated delimiter becomes ";", and a given tab or ";" stays.
    if (decimalComma) {
        options.csvOptions.decimalMark = ',';
        if (!delimiterGiven) {
            options.csvOptions.delimiter = ';';
        } else if (options.csvOptions.delimiter == ',') {
            return UsageError{"--decimal-comma needs a delimiter other than ','"};
        }
    }
    if (options.help || options.version) {
        return options;
    }
    if (options.inputs.empty() && options.itemInputs.empty()) {
        return UsageError{"no data file given"};
    }
    if (options.itemsCsvPath && options.itemInputs.empty()) {
        return UsageError{"--items-csv needs item records (--items FILE)"};
    }
    // --csv alone does not count as a named output here. With data files the table is turned on
    // and, having no path, goes to standard output.
    if (!options.htmlPath && !options.itemsCsvPath && !options.xlsxPath && !options.longPath) {
        if (options.inputs.empty()) {
            options.itemsCsvPath = "-"; // item records alone: their table
        } else {
            options.csv = true;
        }
    }
    return options;
}

} // namespace quorvel::report
