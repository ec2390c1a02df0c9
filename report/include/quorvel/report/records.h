#pragma once

#include "quorvel/report/indices.h"
#include "quorvel/report/result_line.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::report {

// One result of a data file, its texts in UTF-8, with everything the outputs show.
struct Record {
    std::string file; // as named on the command line
    int line = 0;     // counted from 1
    ResultLine result;
    Scores recomputed;
    std::optional<Indices> indices;
    Flags flags;
};

// A remark about one line: a line that is skipped, or one that was read with a caveat.
struct Diagnostic {
    enum class Kind { Skipped, Warning };
    Kind kind = Kind::Skipped;
    std::string file;
    int line = 0;
    std::string message;

    bool operator==(const Diagnostic&) const = default;
};

struct DataFile {
    std::vector<Record> records;
    std::vector<Diagnostic> diagnostics;
};

// Reads the bytes of a data file. Lines end with CR LF, LF or CR; empty lines are passed over. The
// file is Windows-1252, unless it starts with a UTF-8 byte order mark (a file saved again by
// an editor), in which case its texts are taken as UTF-8 already.
[[nodiscard]] DataFile readDataFile(std::string_view bytes, std::string_view fileName,
                                    int maxFalseAlarms = defaultMaxFalseAlarms);

// "file:line: message"
[[nodiscard]] std::string describe(const Diagnostic& diagnostic);

} // namespace quorvel::report
