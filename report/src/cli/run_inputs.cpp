// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run.h"
#include "input/recognise.h"
#include "text/encoding.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorvel::report {

namespace {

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

} // namespace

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

bool readInput(const std::string& input, std::istream& in, StandardFiles standard,
               const Options& options, Outputs& outputs) {
    outputs.beginInput();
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
    outputs.endInput(reader.linesRead());
    closeAtEnd();
    return true;
}

} // namespace quorvel::report
