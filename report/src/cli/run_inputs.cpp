// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run.h"
#include "input/recognise.h"
#include "io/input_file.h"
#include "text/encoding.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <istream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel::report {

namespace {

// Reads from a descriptor, or from a stream when there is none; 0 at the end, -1 on failure.
class Source {
public:
    // Both are borrowed: nothing is closed here, and the stream must outlive the Source. A
    // descriptor of 0 or more wins over the stream.
    Source(int descriptor, std::istream* stream) : descriptor_(descriptor), stream_(stream) {}

    // A count below size is not the end: a pipe hands over what it has. Only 0 means that nothing
    // more will come.
    long long read(char* buffer, std::size_t size) {
        if (descriptor_ < 0) {
            stream_->read(buffer, static_cast<std::streamsize>(size));
            // Reaching the end sets eofbit and failbit but not badbit, so a last short block is
            // still returned with its count and the next call gives 0.
            return stream_->bad() ? -1 : static_cast<long long>(stream_->gcount());
        }
        for (;;) {
            const ssize_t n = ::read(descriptor_, buffer, size);
            // A signal that arrives before any byte is no failure, so the read is tried again.
            // Other errors leave errno for the caller's message.
            if (n >= 0 || errno != EINTR) {
                return n;
            }
        }
    }

private:
    int descriptor_;
    std::istream* stream_;
};

// A whole file is checked for UTF-8 first, then read again from its start; a stream is judged
// as it comes (unknown). The error when the file cannot be read or rewound.
std::variant<Encoding, std::string> encodingOfWholeFile(int fd, const std::optional<FileId>& id,
                                                        Source& source, std::vector<char>& buffer) {
    // Only a regular file standing at its start can be read twice. A pipe cannot be rewound, and
    // going back to 0 in a file already partly read would bring in bytes that were passed before.
    if (!id || !id->regular || ::lseek(fd, 0, SEEK_CUR) != 0) {
        return Encoding::unknown;
    }
    Utf8Check check;
    long long n = 0;
    bool first = true;
    while ((n = source.read(buffer.data(), buffer.size())) > 0) {
        std::string_view block(buffer.data(), static_cast<std::size_t>(n));
        // Only the first block can open with the mark; the same bytes further on are checked as
        // text.
        if (first && block.starts_with(utf8ByteOrderMark)) {
            block.remove_prefix(utf8ByteOrderMark.size());
        }
        first = false;
        check.feed(block);
    }
    // After a read error only part of the file was seen, so no verdict is given on it. The error
    // is not reported here; the second reading meets it if it persists.
    const bool whole = n == 0;
    // Without this the real reading would start at the end and find an empty file.
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return std::string(std::strerror(errno));
    }
    return whole ? check.encoding() : Encoding::unknown;
}

} // namespace

namespace {

// A file together with its role, for messages. The id is what tells files apart; it is empty when
// none could be had, as for an output still to be made.
struct NamedFile {
    std::string what; // "the HTML report", "the data file", ...
    std::string path;
    std::optional<FileId> id;
};

// For "-" the id comes from the descriptor of standard input, so a file fed in with "<" is still
// recognised when an output names it too.
NamedFile named(std::string what, const std::string& path, StandardFiles standard) {
    if (path == "-") {
        return {std::move(what), std::string(Outputs::standardInput), fileId(standard.in)};
    }
    return {std::move(what), path, fileId(path)};
}

// Two paths that name one file: the same text, the same existing file (also through a link),
// or, for files still to be made, the same place.
bool samePlace(const NamedFile& a, const NamedFile& b) {
    if (a.path == b.path) {
        return true;
    }
    // When both exist their ids decide alone, whatever the paths look like. With only one of them
    // present the paths are compared below.
    if (a.id && b.id) {
        return a.id->sameFile(*b.id);
    }
    std::error_code ea;
    std::error_code eb;
    // Resolves the part of the path that exists and tidies the rest, so "/data/./a.csv" equals
    // "/data/a.csv" before either is made. A path that cannot be resolved counts as different.
    const auto pa = std::filesystem::weakly_canonical(a.path, ea);
    const auto pb = std::filesystem::weakly_canonical(b.path, eb);
    return !ea && !eb && pa == pb;
}

// Holds only outputs that go to a named file. A CSV table without a path and an item table to "-"
// go to standard output and are left to refusedStandardOutput.
std::vector<NamedFile> outputFiles(const Options& options, StandardFiles standard) {
    std::vector<NamedFile> outputs;
    if (options.csv && options.csvPath) {
        outputs.push_back(named("the CSV table", *options.csvPath, standard));
    }
    if (options.htmlPath) {
        outputs.push_back(named("the HTML report", *options.htmlPath, standard));
    }
    if (options.xlsxPath) {
        outputs.push_back(named("the workbook", *options.xlsxPath, standard));
    }
    if (options.longPath) {
        outputs.push_back(named("the long table", *options.longPath, standard));
    }
    if (options.itemsCsvPath && *options.itemsCsvPath != "-") {
        outputs.push_back(named("the item table", *options.itemsCsvPath, standard));
    }
    return outputs;
}

std::vector<NamedFile> inputFiles(const Options& options, StandardFiles standard) {
    std::vector<NamedFile> inputs;
    for (const std::string& input : options.inputs) {
        inputs.push_back(named("the data file", input, standard));
    }
    for (const std::string& input : options.itemInputs) {
        inputs.push_back(named("the item record", input, standard));
    }
    // The key counts as an input, so an output that would land on it is refused as well.
    if (options.keyPath) {
        inputs.push_back(named("the pseudonym key", *options.keyPath, standard));
    }
    return inputs;
}

// A new file has no id, and a device or pipe is not regular, so neither is opened to look at its
// content. An existing file of any other kind is replaced without asking.
std::optional<std::string> refusedReplacement(const NamedFile& output, const Options& options) {
    if (options.force || !output.id || !output.id->regular) {
        return std::nullopt;
    }
    const InputKind kind = inputKindOf(output.path);
    if (kind == InputKind::other) {
        return std::nullopt;
    }
    return "refusing to overwrite " + shownName(output.path) + " with " + output.what + ": " +
           (kind == InputKind::dataFile ? "it holds result lines, like a data file"
                                        : "it is an item record") +
           " (check the order of the arguments, or give --force to overwrite it)";
}

// --force does not lift this refusal: it permits overwriting, not taking a data file for a key.
std::optional<std::string> refusedKey(const Options& options) {
    if (!options.keyPath) {
        return std::nullopt;
    }
    const InputKind kind = inputKindOf(*options.keyPath);
    if (kind == InputKind::other) {
        return std::nullopt;
    }
    return "refusing to take the pseudonym key from " + shownName(*options.keyPath) + ": " +
           (kind == InputKind::dataFile ? "it holds result lines, like a data file"
                                        : "it is an item record") +
           " (check the order of the arguments)";
}

std::optional<std::string> refusedStandardOutput(const Options& options,
                                                 const std::vector<NamedFile>& inputs,
                                                 StandardFiles standard) {
    const bool table = options.csv && !options.csvPath;
    const bool items = options.itemsCsvPath && *options.itemsCsvPath == "-";
    if (table && items) {
        return std::string("the CSV table and the item table cannot both be written to standard "
                           "output (give one of them a file)");
    }
    const auto id = fileId(standard.out);
    // A terminal or pipe cannot be an input's file on disk. The case to catch is "quorvel-report
    // data.csv >> data.csv", where the table would be added to the file being read.
    if (!(table || items) || !id || !id->regular) {
        return std::nullopt;
    }
    for (const NamedFile& input : inputs) {
        if (input.id && input.id->sameFile(*id)) {
            return "refusing to write " + std::string(table ? "the table" : "the item table") +
                   " to standard output: it is " + input.what + " " + shownName(input.path);
        }
    }
    return std::nullopt;
}

} // namespace

// The answer describes the files as they are now, so ask before any output is created. The first
// refusal found is returned, and --force affects only refusedReplacement.
std::optional<std::string> refusedOutput(const Options& options, StandardFiles standard) {
    const std::vector<NamedFile> outputs = outputFiles(options, standard);
    const std::vector<NamedFile> inputs = inputFiles(options, standard);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (samePlace(outputs[i], outputs[j])) {
                return outputs[i].what + " and " + outputs[j].what + " cannot both be written to " +
                       shownName(outputs[i].path);
            }
        }
    }
    for (const NamedFile& output : outputs) {
        for (const NamedFile& input : inputs) {
            // Compares ids only, not paths as samePlace does: an input that does not exist has
            // nothing to lose.
            if (output.id && input.id && output.id->sameFile(*input.id)) {
                return "refusing to write " + output.what + " to " + shownName(output.path) +
                       ": it is " + input.what + " " + shownName(input.path) +
                       " (check the order of the arguments)";
            }
        }
        // Comes after the comparison with the inputs, so that an output which is itself an input
        // gets the more exact message, and gets it even with --force.
        if (auto refused = refusedReplacement(output, options)) {
            return refused;
        }
    }
    if (auto refused = refusedKey(options)) {
        return refused;
    }
    return refusedStandardOutput(options, inputs, standard);
}

// Opens the input, judges its encoding and streams it in blocks through a DataFileReader that
// reports to outputs. An error met after opening is reported there too, but the result is still
// true.
bool readInput(const std::string& input, std::istream& in, StandardFiles standard,
               const Options& options, Outputs& outputs) {
    outputs.beginInput();
    const bool standardInput = input == "-";
    const std::string label = Outputs::classOf(input);
    std::optional<ReadableFile> file;
    if (!standardInput) {
        auto opened = ReadableFile::open(input);
        if (const auto* why = std::get_if<std::string>(&opened)) {
            outputs.cannotRead(label, *why);
            return false;
        }
        file.emplace(std::move(std::get<ReadableFile>(opened)));
    }
    const int fd = file ? file->descriptor() : standard.in;
    const auto id = file ? file->id() : fileId(fd);
    // Named files went through ReadableFile::open; this is for standard input. A directory can be
    // opened as a descriptor but not read, so it is caught before the table begins.
    if (struct stat st{}; !file && fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        outputs.cannotRead(label, "is a directory");
        return false;
    }
    // Placed after the opening checks, so an input that cannot be opened does not begin the CSV
    // table.
    outputs.start();

    std::vector<char> buffer(blockSize);
    Source source(fd, &in);
    const auto encoding = encodingOfWholeFile(fd, id, source, buffer);
    if (const auto* why = std::get_if<std::string>(&encoding)) {
        outputs.cannotRead(label, *why);
        return true;
    }

    DataFileReader reader(
        label, outputs,
        {.maxFalseAlarms = options.maxFalseAlarms, .maxLineLength = defaultMaxLineLength},
        std::get<Encoding>(encoding));
    // Must come before the first read of the loop, so that these bytes keep their place ahead of
    // the rest.
    if (file) {
        reader.feed(file->takeFirstBytes());
    }
    for (;;) {
        const long long n = source.read(buffer.data(), buffer.size());
        // Ends the loop but not the function: what was read so far still goes through finish() and
        // endInput().
        if (n < 0) {
            outputs.cannotRead(label, std::strerror(errno));
            break;
        }
        if (n == 0) {
            break;
        }
        reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        // A short block means the source has no more ready. A pipe handing over 4096 bytes is
        // followed at once, while full blocks of 262144 bytes go on without a flush.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            outputs.flush();
        }
    }
    // Until this call the reader cannot know that a last line without a newline is complete, so
    // the line count is taken after it.
    reader.finish();
    outputs.endInput(reader.linesRead());
    return true;
}

} // namespace quorvel::report
