// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/report/cli.h"

#include "quorvel/report/class_outputs.h"
#include "quorvel/report/encoding.h"
#include "quorvel/report/files.h"
#include "quorvel/report/formulas.h"
#include "quorvel/report/html.h"
#include "quorvel/report/items.h"
#include "quorvel/report/pseudonym.h"
#include "quorvel/report/records.h"
#include "quorvel/version.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// Bytes of a name given on the command line, as messages and outputs show it.
std::string shownName(std::string_view bytes) {
    return displayText(bytes, isValidUtf8(bytes) ? Encoding::utf8 : Encoding::windows1252);
}

constexpr std::size_t blockSize = 256 * 1024;

// Reads from a descriptor, or from a stream when there is none; 0 at the end, -1 on failure.
class Source {
public:
    Source(int descriptor, std::istream* stream) : descriptor_(descriptor), stream_(stream) {}

    long long read(char* buffer, std::size_t size) {
        if (descriptor_ < 0) {
            stream_->read(buffer, static_cast<std::streamsize>(size));
            return stream_->bad() ? -1 : static_cast<long long>(stream_->gcount());
        }
        for (;;) {
            const ssize_t n = ::read(descriptor_, buffer, size);
            if (n >= 0 || errno != EINTR) {
                return n;
            }
        }
    }

private:
    int descriptor_;
    std::istream* stream_;
};

// The outputs, fed as the results go by: the CSV table written in blocks, the HTML page's
// summaries gathered; messages go to standard error at once.
class Outputs : public RecordSink {
public:
    Outputs(const Options& options, std::ostream& out, std::ostream& err,
            const Pseudonymiser* pseudonymiser)
        : options_(options), out_(out), err_(err), pseudonymiser_(pseudonymiser) {
        if (options.htmlPath) {
            HtmlOptions html;
            html.title = options.title;
            for (const std::string& input : options.inputs) {
                html.files.push_back({classOf(input), modifiedText(input)});
            }
            html.written = nowText();
            html.maxFalseAlarms = options.maxFalseAlarms;
            html.maxRows = options.maxRows;
            html.summarizeJoined = options.includeJoined;
            html.includeInvalid = options.includeInvalid;
            html.pseudonymised = pseudonymiser != nullptr;
            html_.emplace(std::move(html));
        }
        if (options.xlsxPath || options.longPath) {
            ClassOutputOptions exports;
            exports.includeInvalid = options.includeInvalid;
            exports.includeJoined = options.includeJoined;
            exports.xlsxPath = options.xlsxPath;
            exports.longPath = options.longPath;
            exports.csvOptions = options.csvOptions;
            exports_.emplace(std::move(exports));
        }
    }

    // A class is named by its data file's path relative to the working folder.
    static std::string classOf(const std::string& input) {
        if (input == "-") {
            return std::string(standardInput);
        }
        std::error_code ec;
        return shownName(classLabel(input, std::filesystem::current_path(ec)));
    }

    static constexpr std::string_view standardInput = "(standard input)";

    // Before the first input: the CSV table begins.
    void start() {
        if (started_) {
            return;
        }
        started_ = true;
        if (exports_) {
            if (const auto why = exports_->start()) {
                err_ << program << ": " << *why << '\n';
                problem_ = true;
            }
        }
        if (!options_.csv) {
            return;
        }
        if (options_.csvPath) {
            std::string why;
            auto file = OutputFile::create(*options_.csvPath, why);
            if (!file) {
                cannotWrite(*options_.csvPath, why);
                return;
            }
            csvFile_.emplace(std::move(*file));
        }
        csvOn_ = true;
        appendCsvHeader(csv_, options_.csvOptions);
    }

    void record(const Record& given) override {
        // With a key, the name is replaced before any output sees it.
        std::optional<Record> renamed;
        if (pseudonymiser_ != nullptr) {
            renamed.emplace(given);
            renamed->result.name = (*pseudonymiser_)(given.result.name);
        }
        const Record& record = renamed ? *renamed : given;
        if (exports_) {
            exports_->add(record);
        }
        if (csvOn_) {
            appendCsvRow(csv_, record, options_.csvOptions);
            if (csv_.size() >= blockSize) {
                writeCsv(false);
            }
        }
        if (html_) {
            html_->add(record);
        }
        if (!options_.itemInputs.empty()) {
            // For the check of the item records, which match results by name; nothing of it
            // reaches an output with a name in it.
            results_.push_back(given);
        }
    }

    void diagnostic(const Diagnostic& diagnostic) override {
        err_ << describe(diagnostic) << '\n';
        if (diagnostic.kind == Diagnostic::Kind::Skipped) {
            ++skipped_;
            problem_ = true;
        }
        if (html_) {
            html_->note(diagnostic);
        }
    }

    // The input has nothing more for now: what is written so far goes out, so that a table
    // read from a pipe follows it.
    void flush() {
        if (csvOn_ && !options_.csvPath) {
            writeCsv(true);
        }
    }

    void cannotRead(std::string_view name, std::string_view why) {
        err_ << program << ": cannot read " << name << ": " << why << '\n';
        problem_ = true;
    }

    void cannotWrite(std::string_view name, std::string_view why) {
        err_ << program << ": cannot write " << name << ": " << why << '\n';
        problem_ = true;
    }

    // After the last input.
    void finish(std::istream& in) {
        if (exports_) {
            for (const std::string& why : exports_->finish()) {
                err_ << program << ": " << why << '\n';
                problem_ = true;
            }
        }
        if (!options_.itemInputs.empty()) {
            auto items = runItems(options_.itemInputs, options_.itemsCsvPath, options_.csvOptions,
                                  results_, in, out_, err_, pseudonymiser_);
            problem_ = problem_ || items.problem;
            if (html_) {
                html_->setItemSections(std::move(items.htmlSections));
            }
        }
        if (csvOn_) {
            writeCsv(true);
            if (csvFile_ && csvOn_ && !csvFile_->commit()) {
                cannotWrite(*options_.csvPath, csvFile_->problem());
            }
        }
        if (html_) {
            html_->setSkippedLines(skipped_);
            std::string why;
            auto file = OutputFile::create(*options_.htmlPath, why);
            if (!file) {
                cannotWrite(*options_.htmlPath, why);
            } else if (!file->write(html_->page()) || !file->commit()) {
                cannotWrite(*options_.htmlPath, file->problem());
            }
        }
    }

    [[nodiscard]] bool problem() const { return problem_; }

private:
    void writeCsv(bool flushStream) {
        if (csvFile_) {
            if (!csvFile_->write(csv_)) {
                cannotWrite(*options_.csvPath, csvFile_->problem());
                csvOn_ = false;
            }
        } else {
            out_.write(csv_.data(), static_cast<std::streamsize>(csv_.size()));
            if (flushStream) {
                out_.flush();
            }
            if (!out_) {
                err_ << program << ": cannot write to standard output\n";
                problem_ = true;
                csvOn_ = false;
            }
        }
        csv_.clear();
    }

    const Options& options_;
    std::ostream& out_;
    std::ostream& err_;
    bool started_ = false;
    bool csvOn_ = false;
    std::optional<OutputFile> csvFile_;
    std::string csv_;
    std::optional<HtmlReport> html_;
    std::optional<ClassOutputs> exports_;
    const Pseudonymiser* pseudonymiser_;
    long long skipped_ = 0;
    bool problem_ = false;
    std::vector<Record> results_;
};

// Refuses an output that is one of the inputs, or that holds result lines (unless --force):
// an argument swapped by mistake must never cost a data file. The message, or nothing.
std::optional<std::string> refusedOutput(const Options& options, StandardFiles standard) {
    std::vector<std::pair<std::string, FileId>> inputs;
    std::vector<std::string> allInputs = options.inputs;
    allInputs.insert(allInputs.end(), options.itemInputs.begin(), options.itemInputs.end());
    for (const std::string& input : allInputs) {
        const auto id = input == "-" ? fileId(standard.in) : fileId(input);
        if (id) {
            inputs.emplace_back(
                input == "-" ? std::string(Outputs::standardInput) : shownName(input), *id);
        }
    }
    const auto inputNamed = [&inputs](const FileId& id) -> std::optional<std::string> {
        for (const auto& [name, inputId] : inputs) {
            if (inputId.sameFile(id)) {
                return name;
            }
        }
        return std::nullopt;
    };
    std::vector<std::string> paths;
    if (options.csv && options.csvPath) {
        paths.push_back(*options.csvPath);
    }
    if (options.htmlPath) {
        paths.push_back(*options.htmlPath);
    }
    if (options.itemsCsvPath && *options.itemsCsvPath != "-") {
        paths.push_back(*options.itemsCsvPath);
    }
    if (paths.size() == 2) {
        const auto a = fileId(paths[0]);
        const auto b = fileId(paths[1]);
        if (paths[0] == paths[1] || (a && b && a->sameFile(*b))) {
            return "the CSV table and the HTML report cannot both be written to " +
                   shownName(paths[0]);
        }
    }
    for (const auto* other : {&options.xlsxPath, &options.longPath}) {
        if (*other) {
            paths.push_back(**other);
        }
    }
    for (const std::string& path : paths) {
        const auto id = fileId(path);
        if (!id) {
            continue;
        }
        if (const auto input = inputNamed(*id)) {
            return "refusing to write " + shownName(path) + ": it is the input " + *input +
                   " (check the order of the arguments)";
        }
        if (!options.force && id->regular && holdsResultLines(path)) {
            return "refusing to overwrite " + shownName(path) +
                   ": it holds result lines, like a data file (check the order of the "
                   "arguments, or give --force to overwrite it)";
        }
    }
    if (options.csv && !options.csvPath) {
        if (const auto id = fileId(standard.out)) {
            if (const auto input = inputNamed(*id); input && id->regular) {
                return "refusing to write the table to standard output: it is the input " + *input;
            }
        }
    }
    return std::nullopt;
}

// Reads one input into the outputs; false when it could not be opened at all.
bool readInput(const std::string& input, std::istream& in, StandardFiles standard,
               const Options& options, Outputs& outputs) {
    const bool standardInput = input == "-";
    const std::string label = Outputs::classOf(input);
    int fd = standardInput ? standard.in : -1;
    if (!standardInput) {
        fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            outputs.cannotRead(label, std::strerror(errno));
            return false;
        }
    }
    const auto closeAtEnd = [fd, standardInput] {
        if (!standardInput) {
            ::close(fd);
        }
    };
    const auto id = fileId(fd);
    if (id && !id->regular) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            outputs.cannotRead(label, "is a directory");
            closeAtEnd();
            return false;
        }
    }
    outputs.start();

    std::vector<char> buffer(blockSize);
    Source source(fd, &in);
    // A whole file is checked for UTF-8 first; a stream is judged as it comes.
    Encoding encoding = Encoding::unknown;
    if (id && id->regular && ::lseek(fd, 0, SEEK_CUR) == 0) {
        Utf8Check check;
        long long n = 0;
        bool first = true;
        while ((n = source.read(buffer.data(), buffer.size())) > 0) {
            std::string_view block(buffer.data(), static_cast<std::size_t>(n));
            if (first && block.starts_with(utf8ByteOrderMark)) {
                block.remove_prefix(utf8ByteOrderMark.size());
            }
            first = false;
            check.feed(block);
        }
        if (n == 0 && ::lseek(fd, 0, SEEK_SET) == 0) {
            encoding = check.encoding();
        } else if (::lseek(fd, 0, SEEK_SET) != 0) {
            outputs.cannotRead(label, std::strerror(errno));
            closeAtEnd();
            return true;
        }
    }

    DataFileReader reader(
        label, outputs,
        {.maxFalseAlarms = options.maxFalseAlarms, .maxLineLength = defaultMaxLineLength},
        encoding);
    for (;;) {
        const long long n = source.read(buffer.data(), buffer.size());
        if (n < 0) {
            outputs.cannotRead(label, std::strerror(errno));
            break;
        }
        if (n == 0) {
            break;
        }
        reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        if (static_cast<std::size_t>(n) < buffer.size()) {
            outputs.flush();
        }
    }
    reader.finish();
    closeAtEnd();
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
                    options.itemInputs.push_back(*v);
                } else {
                    options.itemsCsvPath = *v;
                }
            } else if (arg == "--title") {
                options.title = *v;
            } else if (arg == "--max-false-alarms") {
                const auto n = smallNumber(*v);
                if (!n || *n < 0 || *n > 20) {
                    return UsageError{
                        "--max-false-alarms takes a whole number from 0 to 20, not '" + *v + "'"};
                }
                options.maxFalseAlarms = *n;
            } else if (arg == "--max-rows") {
                const auto n = smallNumber(*v);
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
    if (options.inputs.empty() && options.itemInputs.empty()) {
        return UsageError{"no data file given"};
    }
    if (options.itemsCsvPath && options.itemInputs.empty()) {
        return UsageError{"--items-csv needs item records (--items FILE)"};
    }
    if (!options.htmlPath && !options.itemsCsvPath && !options.xlsxPath && !options.longPath) {
        if (options.inputs.empty()) {
            options.itemsCsvPath = "-"; // item records alone: their table
        } else {
            options.csv = true;
        }
    }
    return options;
}

std::string helpText() {
    return R"(Usage: quorvel-report [OPTIONS] FILE...

Reads Quorvel data files (quorvel_dat.txt: one result line per candidate,
Windows-1252, or UTF-8 when an editor saved it so; CR LF, LF or CR line ends)
and writes a table of the results with the usual scoring indices, and an
HTML report. FILE '-' is standard input; files are read as streams, so pipes
work too.

Output:
      --csv                write the CSV table (the default when no other
                           output is asked for) to standard output, or to the
                           --output file
  -o, --output FILE        write the CSV table to FILE
      --html FILE          write the HTML report to FILE: one page, no scripts,
                           nothing fetched, fit to print
      --title TEXT         heading of the HTML report
Item records (quorvel_items.tsv, written by the test when that file exists):
      --items FILE         read an item record (repeat for several); the HTML
                           report gains, per list, each item's share of yes
                           answers, the point-biserial correlation of words
                           with the adjusted score, the pseudowords ranked by
                           false alarms, KR-20 over the 120 answers with its
                           standard error (from 10 tests on) and median
                           response times per band; each test is checked
                           against the result line of the same candidate and
                           list, and one that disagrees is named
      --items-csv FILE     write the per-item table to FILE ('-' standard
                           output; the default when only --items is given)
      --max-rows N         show at most N candidates in the HTML report's table
                           (default 1000); the summaries count all of them
      --force              overwrite an output file even when it holds result
                           lines (an output is never written over an input)
      --xlsx FILE          write a workbook: a sheet of summaries, then one
                           sheet per data file (class), numbers as numbers
      --long FILE          write the long table: one CSV row per result and
                           band, for statistics programs
Classes and research (each data file is a class, named by its path relative
to the working folder; the page pools the versions 5K and 5Kv of a language):
      --include-invalid    count invalid results (every answer yes or no, too
                           many false alarms, a count above 20) in the
                           summaries; they are left out by default
      --pseudonymise KEYFILE
                           replace every name by a keyed pseudonym, P- and 12
                           hexadecimal digits of HMAC-SHA-256(key, name); the
                           same key gives the same pseudonyms. The key is the
                           file's bytes without a final line end, 16 bytes at
                           least; keep it apart from the data
CSV format (UTF-8, RFC 4180, rows end in CR LF):
      --delimiter C        field delimiter: ',' (default), ';' or 'tab'
      --decimal-comma      write decimals with ',' (and ';' as delimiter,
                           unless --delimiter says otherwise)
      --no-bom             leave out the UTF-8 byte order mark
Flags:
      --max-false-alarms N flag a result with N or more yes answers to the
                           20 control items (0-20, default 5)
      --include-joined     count the results of joined lines in the summaries
  -h, --help               show this help and exit
      --version            show the version and exit

)" + std::string(formulas) +
           R"(
Flags: all_yes (every answer yes), all_no (every answer no),
many_false_alarms (t0 >= --max-false-alarms), scores_differ,
count_out_of_range (a count above 20), joined (the line held more than one
result, most likely because a line end was missing: it is read as several
only when every part is a whole result naming a list of the test; its
results are left out of the summaries unless --include-joined is given, and
the HTML report lists the line to check).

A line that is not a result, or longer than 1 MiB, is reported on standard
error with its file and line number and skipped. Names are shown without
leading and trailing blanks, control characters as U+FFFD.

Outputs are written to a temporary file beside them and put in place only
when complete. Nothing is written when no input could be read.

Exit status: 0 all read and written; 1 a file could not be read or written,
or a line was skipped (the outputs are still written from the rest);
2 wrong usage, or an output that is an input or holds result lines.
)";
}

ExitCode run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err, StandardFiles standard) {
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
    if (const auto refused = refusedOutput(options, standard)) {
        err << program << ": " << *refused << '\n';
        return ExitCode::usage;
    }

    // Names leave no output in clear once a key is given, so a key that cannot be used stops
    // everything before anything is written. The key itself is never shown.
    std::optional<Pseudonymiser> pseudonymiser;
    if (options.keyPath) {
        auto made = Pseudonymiser::fromKeyFile(*options.keyPath);
        if (auto* why = std::get_if<std::string>(&made)) {
            err << program << ": " << *why << "; nothing written\n";
            return ExitCode::inputProblem;
        }
        pseudonymiser.emplace(std::move(std::get<Pseudonymiser>(made)));
    }

    Outputs outputs(options, out, err, pseudonymiser ? &*pseudonymiser : nullptr);
    bool anyRead = false;
    for (const std::string& input : options.inputs) {
        anyRead = readInput(input, in, standard, options, outputs) || anyRead;
    }
    if (!anyRead && !options.inputs.empty()) {
        err << program << ": no data file could be read; nothing written\n";
        return ExitCode::inputProblem;
    }
    outputs.finish(in);
    return outputs.problem() ? ExitCode::inputProblem : ExitCode::ok;
}

} // namespace quorvel::report
