#include "quorvel/report/cli.h"

#include "quorvel/report/formulas.h"
#include "quorvel/report/html.h"
#include "quorvel/report/records.h"
#include "quorvel/version.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace quorvel::report {

namespace {

constexpr std::string_view program = "quorvel-report";

std::optional<int> smallNumber(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> readWhole(const std::string& path, std::istream& in,
                                     std::string& problem) {
    if (path == "-") {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        problem = "is a directory";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        problem = "read error";
        return std::nullopt;
    }
    return bytes;
}

bool writeWhole(const std::string& path, std::string_view bytes, std::string& problem) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        problem = std::strerror(errno);
        return false;
    }
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        problem = "write error";
        return false;
    }
    return true;
}

} // namespace

std::variant<Options, UsageError> parseArguments(const std::vector<std::string>& args) {
    Options options;
    bool delimiterGiven = false;
    bool decimalComma = false;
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
        std::optional<std::string> inlineValue;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.erase(eq);
        }
        const auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) {
                return inlineValue;
            }
            if (i + 1 < args.size()) {
                return args[++i];
            }
            return std::nullopt;
        };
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
        } else if (arg == "-o" || arg == "--output" || arg == "--html" || arg == "--title" ||
                   arg == "--max-false-alarms" || arg == "--delimiter") {
            const auto v = value();
            if (!v) {
                return UsageError{"option " + arg + " needs a value"};
            }
            if (arg == "-o" || arg == "--output") {
                if (v->empty()) {
                    return UsageError{"option " + arg + " needs a file name"};
                }
                options.csv = true;
                options.csvPath = *v;
            } else if (arg == "--html") {
                if (v->empty()) {
                    return UsageError{"option --html needs a file name"};
                }
                options.htmlPath = *v;
            } else if (arg == "--title") {
                options.title = *v;
            } else if (arg == "--max-false-alarms") {
                const auto n = smallNumber(*v);
                if (!n || *n < 0 || *n > 20) {
                    return UsageError{
                        "--max-false-alarms takes a whole number from 0 to 20, not '" + *v + "'"};
                }
                options.maxFalseAlarms = *n;
            } else {
                if (*v == "," || *v == ";") {
                    options.csvOptions.delimiter = (*v)[0];
                } else if (*v == "tab" || *v == "\t") {
                    options.csvOptions.delimiter = '\t';
                } else {
                    return UsageError{"--delimiter takes ',', ';' or 'tab', not '" + *v + "'"};
                }
                delimiterGiven = true;
            }
        } else {
            return UsageError{"unknown option '" + args[i] + "'"};
        }
    }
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
    if (options.inputs.empty()) {
        return UsageError{"no data file given"};
    }
    if (!options.htmlPath) {
        options.csv = true;
    }
    return options;
}

std::string helpText() {
    return R"(Usage: quorvel-report [OPTIONS] FILE...

Reads Quorvel data files (quorvel_dat.txt: one result line per candidate,
Windows-1252, CR LF, LF or CR line ends) and writes a table of the results
with the usual scoring indices, and an HTML report. FILE '-' is standard
input.

Output:
      --csv                write the CSV table (the default when --html is not
                           given) to standard output, or to the --output file
  -o, --output FILE        write the CSV table to FILE
      --html FILE          write the HTML report to FILE: one page, no scripts,
                           nothing fetched, fit to print
      --title TEXT         heading of the HTML report
CSV format (UTF-8, RFC 4180, rows end in CR LF):
      --delimiter C        field delimiter: ',' (default), ';' or 'tab'
      --decimal-comma      write decimals with ',' (and ';' as delimiter,
                           unless --delimiter says otherwise)
      --no-bom             leave out the UTF-8 byte order mark
Flags:
      --max-false-alarms N flag a result with N or more yes answers to the
                           20 control items (0-20, default 5)
  -h, --help               show this help and exit
      --version            show the version and exit

)" + std::string(formulas) +
           R"(
Flags: all_yes (every answer yes), all_no (every answer no),
many_false_alarms (t0 >= --max-false-alarms), scores_differ,
count_out_of_range (a count above 20), joined (the line held more than one
result because a line end was missing; each is read).

A line that is not a result is reported on standard error with its file and
line number and skipped.

Exit status: 0 all read and written; 1 a file could not be read or written,
or a line was skipped (the outputs are still written from the rest);
2 wrong usage.
)";
}

ExitCode run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err) {
    const auto parsed = parseArguments(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        err << program << ": " << usage->message << "\nTry '" << program << " --help'.\n";
        return ExitCode::usage;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help) {
        out << helpText();
        return ExitCode::ok;
    }
    if (options.version) {
        out << program << ' ' << quorvel::version << '\n';
        return ExitCode::ok;
    }

    bool problem = false;
    std::vector<Record> records;
    int skipped = 0;
    for (const std::string& input : options.inputs) {
        std::string why;
        const auto bytes = readWhole(input, in, why);
        if (!bytes) {
            err << program << ": cannot read " << input << ": " << why << '\n';
            problem = true;
            continue;
        }
        const std::string label = input == "-" ? "(standard input)" : input;
        DataFile data = readDataFile(*bytes, label, options.maxFalseAlarms);
        for (const Diagnostic& d : data.diagnostics) {
            err << describe(d) << '\n';
            if (d.kind == Diagnostic::Kind::Skipped) {
                ++skipped;
                problem = true;
            }
        }
        std::move(data.records.begin(), data.records.end(), std::back_inserter(records));
    }

    if (options.csv) {
        const std::string table = toCsv(records, options.csvOptions);
        if (options.csvPath) {
            std::string why;
            if (!writeWhole(*options.csvPath, table, why)) {
                err << program << ": cannot write " << *options.csvPath << ": " << why << '\n';
                problem = true;
            }
        } else {
            out << table;
            out.flush();
            if (!out) {
                err << program << ": cannot write to standard output\n";
                problem = true;
            }
        }
    }
    if (options.htmlPath) {
        HtmlOptions html;
        html.title = options.title;
        html.files = options.inputs;
        html.skippedLines = skipped;
        html.maxFalseAlarms = options.maxFalseAlarms;
        std::string why;
        if (!writeWhole(*options.htmlPath, toHtml(records, html), why)) {
            err << program << ": cannot write " << *options.htmlPath << ": " << why << '\n';
            problem = true;
        }
    }
    return problem ? ExitCode::inputProblem : ExitCode::ok;
}

} // namespace quorvel::report
