// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The parts of a run of the program: the outputs fed as the data files are read, the check
// of the output paths, and the reading of one input.

#include "cli/class_outputs.h"
#include "cli/cli.h"
#include "input/data_file.h"
#include "io/files.h"
#include "output/html/html.h"
#include "privacy/pseudonym.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::report {

inline constexpr std::string_view program = "quorvel-report";

// Inputs are read, and the CSV table written, in blocks of this size.
inline constexpr std::size_t blockSize = 256 * 1024;

// Bytes of a name given on the command line, as messages and outputs show it.
[[nodiscard]] std::string shownName(std::string_view bytes);

// The outputs, fed as the results go by: the CSV table written in blocks, the run's one class
// view (the summaries the page and the workbook show) gathered, the rows of the page, the
// workbook and the long table added; messages go to standard error at once.
class Outputs : public RecordSink {
public:
    Outputs(const Options& options, std::ostream& out, std::ostream& err,
            const Pseudonymiser* pseudonymiser);

    // A class is named by its data file's path relative to the working folder.
    static std::string classOf(const std::string& input);

    static constexpr std::string_view standardInput = "(standard input)";

    // Before the first input: the CSV table begins.
    void start();

    // Each input, in the order of the command line, is begun before it is opened and ended
    // with the number of lines read from it.
    void beginInput();
    void endInput(long long linesRead);

    void record(const Record& given) override;
    void diagnostic(const Diagnostic& diagnostic) override;

    // The input has nothing more for now: what is written so far goes out, so that a table
    // read from a pipe follows it.
    void flush();

    void cannotRead(std::string_view name, std::string_view why);
    void cannotWrite(std::string_view name, std::string_view why);

    // After the last input.
    void finish(std::istream& in);

    [[nodiscard]] bool problem() const { return problem_; }

private:
    void writeCsv(bool flushStream);
    [[nodiscard]] FileSummary* currentFile();

    const Options& options_;
    std::ostream& out_;
    std::ostream& err_;
    bool started_ = false;
    bool csvOn_ = false;
    std::optional<OutputFile> csvFile_;
    CsvBlock csv_{2 * blockSize};
    std::optional<ClassReport> summaries_; // when the page or the workbook shows them
    std::optional<HtmlReport> html_;
    std::optional<ClassOutputs> exports_;
    Record renamed_; // a result with its name replaced by the pseudonym
    const Pseudonymiser* pseudonymiser_;
    WorkbookInfo files_;     // the inputs as the workbook lists them
    std::size_t inputs_ = 0; // inputs begun
    bool problem_ = false;
    std::vector<Record> results_;
};

// Refuses an output that is one of the inputs, or that holds result lines (unless --force):
// an argument swapped by mistake must never cost a data file. The message, or nothing.
[[nodiscard]] std::optional<std::string> refusedOutput(const Options& options,
                                                       StandardFiles standard);

// Reads one input into the outputs; false when it could not be opened at all.
bool readInput(const std::string& input, std::istream& in, StandardFiles standard,
               const Options& options, Outputs& outputs);

} // namespace quorvel::report
