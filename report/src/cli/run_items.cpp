// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run_items.h"

#include "analysis/item_analysis.h"
#include "input/item_record.h"
#include "io/files.h"
#include "io/input_file.h"
#include "output/csv/items_csv.h"
#include "output/html/items_html.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <unistd.h>
#include <variant>

namespace quorvel::report {

namespace {

// Reads the item records, checks them against the result lines and turns the outcome into
// messages, a table and sections for the page. runItems first gathers the tests of all inputs into
// one vector through readItemRecord, then has them analysed together with the results, and only
// then reports and writes. Unreadable inputs, skipped tests and a failed table set the problem
// flag; a test that disagrees with its result line is only reported.
constexpr std::string_view program = "quorvel-report";
constexpr std::size_t itemBlockSize = 256 * 1024;

// Streams one item record into `tests`; false when it could not be read at all.
bool readItemRecord(const std::string& input, std::istream& in, std::ostream& err,
                    std::vector<ItemTest>& tests, bool& problem) {
    // Finished tests are moved into the shared vector, behind those of earlier inputs. Diagnostics
    // are printed as they arrive; only a skipped one sets problem, and none clears it.
    ItemRecordReader reader(
        input == "-" ? "(standard input)" : input,
        [&tests](ItemTest&& test) { tests.push_back(std::move(test)); },
        [&err, &problem](Diagnostic&& d) {
            err << describe(d) << '\n';
            problem = problem || d.kind == Diagnostic::Kind::Skipped;
        });
    std::vector<char> buffer(itemBlockSize);
    if (input == "-") {
        // The last block is usually short, which makes read() fail although bytes arrived. With
        // 300 KiB the rounds bring 256 KiB, then 44 KiB let through by gcount(), then 0, which
        // ends the loop.
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) ||
               in.gcount() > 0) {
            reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
        }
        reader.finish();
        return true;
    }
    auto opened = ReadableFile::open(input);
    if (const auto* why = std::get_if<std::string>(&opened)) {
        err << program << ": cannot read " << input << ": " << *why << '\n';
        problem = true;
        return false;
    }
    ReadableFile& file = std::get<ReadableFile>(opened);
    reader.feed(file.takeFirstBytes());
    for (;;) {
        const ssize_t n = ::read(file.descriptor(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Tests read before the error are kept and the input still counts as read; only problem
        // tells that it was cut short.
        if (n < 0) {
            err << program << ": cannot read " << input << ": " << std::strerror(errno) << '\n';
            problem = true;
            break;
        }
        if (n == 0) {
            break;
        }
        reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    reader.finish();
    return true;
}

bool writeTable(const std::string& path, const std::string& table, std::ostream& out,
                std::ostream& err) {
    if (path == "-") {
        out << table;
        // Flushed before the check, because a full disk may show only when the buffered text is
        // really written.
        out.flush();
        if (!out) {
            err << program << ": cannot write to standard output\n";
            return false;
        }
        return true;
    }
    std::string why;
    auto file = OutputFile::create(path, why);
    // The reason is copied before reset() destroys the object that holds it. From here an empty
    // file stands for a failed create, write or commit alike, and one message serves them all.
    if (file && (!file->write(table) || !file->commit())) {
        why = file->problem();
        file.reset();
    }
    if (!file) {
        err << program << ": cannot write " << path << ": " << why << '\n';
        return false;
    }
    return true;
}

} // namespace

ItemOutputs runItems(const std::vector<std::string>& inputs,
                     const std::optional<std::string>& csvPath, const CsvOptions& csvOptions,
                     std::span<const Record> results, std::istream& in, std::ostream& out,
                     std::ostream& err, const Pseudonymiser* pseudonymiser, int maxFalseAlarms) {
    ItemOutputs outputs;
    std::vector<ItemTest> tests;
    bool anyRead = false;
    for (const std::string& input : inputs) {
        // The call stands left of ||, so every input is read; the other way round, reading would
        // stop after the first success.
        anyRead = readItemRecord(input, in, err, tests, outputs.problem) || anyRead;
    }
    // Leaves before writeTable, so a table from an earlier run is not replaced by an empty one. A
    // record that was read but holds no tests does not count as unreadable.
    if (!anyRead) {
        err << program << ": no item record could be read; the item table is not written\n";
        outputs.problem = true;
        return outputs;
    }
    // The analysis points to records instead of copying them, so tests and results stay untouched
    // until the outputs are made.
    const ItemAnalysis analysis = analyseItems(tests, results, maxFalseAlarms);
    // With a pseudonymiser the messages show the pseudonym too, so the real name does not reach
    // the error output by this way.
    const auto named = [&](const std::string& name) {
        return "\"" + (pseudonymiser ? (*pseudonymiser)(name) : name) + "\"";
    };
    // Outcomes other than the two handled here pass without a message.
    for (const auto& check : analysis.checks) {
        const ItemTest& test = *check.test;
        if (check.outcome == ScoreCheck::Outcome::differs) {
            err << test.file << ':' << test.line << ": test " << test.testId << " of "
                << named(test.name) << " (" << test.list << ") disagrees with "
                << check.result->file << ':' << check.result->line << ": " << check.detail << '\n';
        } else if (check.outcome == ScoreCheck::Outcome::noResultLine) {
            err << test.file << ':' << test.line << ": test " << test.testId << " of "
                << named(test.name) << " (" << test.list << ", finished " << test.finishedUtc
                << ") has no result line in the data files read\n";
        }
    }
    for (const Record* record : analysis.withoutItems) {
        err << record->file << ':' << record->line << ": result of " << named(record->result.name)
            << " (" << record->result.listName << ") has no test in the item records read\n";
    }
    // A failed table does not end the function: the sections for the page are still made.
    if (csvPath && !writeTable(*csvPath, itemsCsv(analysis, csvOptions), out, err)) {
        outputs.problem = true;
    }
    outputs.htmlSections = itemsHtml(analysis, pseudonymiser);
    return outputs;
}

} // namespace quorvel::report
