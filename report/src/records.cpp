#include "quorvel/report/records.h"

#include "quorvel/lines.h"
#include "quorvel/report/encoding.h"

namespace quorvel::report {

namespace {

constexpr std::size_t quotedLength = 60;

std::string quoted(std::string_view text) {
    std::string out = "\"";
    out += text.substr(0, quotedLength);
    if (text.size() > quotedLength) {
        out += "...";
    }
    out += '"';
    return out;
}

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

DataFile readDataFile(std::string_view bytes, std::string_view fileName, int maxFalseAlarms) {
    const bool utf8 = bytes.starts_with(utf8ByteOrderMark);
    if (utf8) {
        bytes.remove_prefix(utf8ByteOrderMark.size());
    }
    const auto toUtf8 = [utf8](std::string_view text) {
        return utf8 ? std::string(text) : windows1252ToUtf8(text);
    };

    DataFile data;
    int lineNumber = 0;
    forEachLine(bytes, [&](std::string_view line) {
        ++lineNumber;
        if (blank(line)) {
            return;
        }
        const std::string file(fileName);
        LineParse parse = parseLine(line);
        if (!parse.ok()) {
            data.diagnostics.push_back(
                {Diagnostic::Kind::Skipped, file, lineNumber,
                 "skipped, not a result (" + parse.error + "): " + quoted(toUtf8(line))});
            return;
        }
        if (parse.joined()) {
            data.diagnostics.push_back(
                {Diagnostic::Kind::Warning, file, lineNumber,
                 std::to_string(parse.results.size()) +
                     " results joined on one line (a line end was missing after " +
                     quoted(toUtf8(parse.results.front().name)) + "); each is read"});
        }
        for (ResultLine& result : parse.results) {
            Record record;
            record.file = file;
            record.line = lineNumber;
            record.recomputed = scoresOf(result.counts);
            record.indices = computeIndices(result.counts);
            record.flags = checkResult(result, maxFalseAlarms);
            record.flags.joined = parse.joined();
            result.name = toUtf8(result.name);
            result.listName = toUtf8(result.listName);
            record.result = std::move(result);
            data.records.push_back(std::move(record));
        }
    });
    return data;
}

std::string describe(const Diagnostic& diagnostic) {
    return diagnostic.file + ":" + std::to_string(diagnostic.line) + ": " +
           (diagnostic.kind == Diagnostic::Kind::Warning ? "warning: " : "") + diagnostic.message;
}

} // namespace quorvel::report
