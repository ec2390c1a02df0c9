// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run_items.h"

#include "analysis/item_analysis.h"
#include "input/item_record.h"
#include "io/files.h"
#include "output/csv/items_csv.h"
#include "output/html/items_html.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace quorvel::report {

ItemOutputs runItems(const std::vector<std::string>& inputs,
                     const std::optional<std::string>& csvPath, const CsvOptions& csvOptions,
                     std::span<const Record> results, std::istream& in, std::ostream& out,
                     std::ostream& err, const Pseudonymiser* pseudonymiser, int maxFalseAlarms) {
    constexpr std::string_view program = "quorvel-report";
    ItemOutputs outputs;
    std::vector<ItemTest> tests;
    for (const std::string& input : inputs) {
        std::string bytes;
        if (input == "-") {
            std::ostringstream whole;
            whole << in.rdbuf();
            bytes = whole.str();
        } else {
            std::ifstream file(input, std::ios::binary);
            if (!file) {
                err << program << ": cannot read " << input << ": " << std::strerror(errno) << '\n';
                outputs.problem = true;
                continue;
            }
            bytes.assign(std::istreambuf_iterator<char>(file), {});
            if (file.bad()) {
                err << program << ": cannot read " << input << ": read error\n";
                outputs.problem = true;
                continue;
            }
        }
        ItemsFile items = readItemsFile(bytes, input == "-" ? "(standard input)" : input);
        for (const Diagnostic& d : items.diagnostics) {
            err << describe(d) << '\n';
            outputs.problem = outputs.problem || d.kind == Diagnostic::Kind::Skipped;
        }
        std::move(items.tests.begin(), items.tests.end(), std::back_inserter(tests));
    }

    const ItemAnalysis analysis = analyseItems(tests, results, maxFalseAlarms);
    const auto named = [&](const std::string& name) {
        return "\"" + (pseudonymiser ? (*pseudonymiser)(name) : name) + "\"";
    };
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
    if (csvPath) {
        const std::string table = itemsCsv(analysis, csvOptions);
        if (*csvPath == "-") {
            out << table;
            out.flush();
            if (!out) {
                err << program << ": cannot write to standard output\n";
                outputs.problem = true;
            }
        } else {
            std::string why;
            auto file = OutputFile::create(*csvPath, why);
            if (file && (!file->write(table) || !file->commit())) {
                why = file->problem();
                file.reset();
            }
            if (!file) {
                err << program << ": cannot write " << *csvPath << ": " << why << '\n';
                outputs.problem = true;
            }
        }
    }
    outputs.htmlSections = itemsHtml(analysis, pseudonymiser);
    return outputs;
}

} // namespace quorvel::report
