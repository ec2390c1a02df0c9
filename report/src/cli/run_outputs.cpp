// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run.h"
#include "cli/run_items.h"
#include "text/encoding.h"

#include <filesystem>
#include <iostream>
#include <utility>

namespace quorvel::report {

std::string shownName(std::string_view bytes) {
    return displayText(bytes, isValidUtf8(bytes) ? Encoding::utf8 : Encoding::windows1252);
}

Outputs::Outputs(const Options& options, std::ostream& out, std::ostream& err,
                 const Pseudonymiser* pseudonymiser)
    : options_(options), out_(out), err_(err), pseudonymiser_(pseudonymiser) {
    files_.written = nowText();
    files_.writtenAt = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::system_clock::now());
    files_.pseudonymised = pseudonymiser != nullptr;
    for (const std::string& input : options.inputs) {
        FileSummary file;
        file.label = classOf(input);
        file.modified = modifiedText(input);
        file.modifiedAt = modifiedTime(input);
        files_.files.push_back(std::move(file));
    }
    if (options.htmlPath) {
        HtmlOptions html;
        html.page.title = options.title;
        html.page.written = files_.written;
        for (const FileSummary& file : files_.files) {
            html.page.files.push_back({file.label, file.modified});
        }
        html.page.maxFalseAlarms = options.maxFalseAlarms;
        html.page.pseudonymised = files_.pseudonymised;
        html.maxRows = options.maxRows;
        html_.emplace(std::move(html));
    }
    if (options.xlsxPath || options.longPath) {
        ClassOutputOptions exports;
        exports.xlsxPath = options.xlsxPath;
        exports.longPath = options.longPath;
        exports.csvOptions = options.csvOptions;
        exports_.emplace(std::move(exports));
    }
    // One class view per run, for every output that shows summaries.
    if (options.htmlPath || options.xlsxPath) {
        summaries_.emplace(options.includeInvalid, options.includeJoined);
    }
}

std::string Outputs::classOf(const std::string& input) {
    if (input == "-") {
        return std::string(standardInput);
    }
    std::error_code ec;
    return shownName(classLabel(input, std::filesystem::current_path(ec)));
}

void Outputs::start() {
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
    csv_.appendHeader(options_.csvOptions);
}

FileSummary* Outputs::currentFile() {
    return inputs_ > 0 && inputs_ <= files_.files.size() ? &files_.files[inputs_ - 1] : nullptr;
}

void Outputs::beginInput() {
    ++inputs_;
}

void Outputs::endInput(long long linesRead) {
    if (FileSummary* file = currentFile()) {
        file->lines = linesRead;
    }
}

void Outputs::record(const Record& given) {
    if (FileSummary* file = currentFile()) {
        ++file->results;
    }
    // With a key, the name is replaced before any output sees it.
    if (pseudonymiser_ != nullptr) {
        renamed_ = given;
        renamed_.result.name = (*pseudonymiser_)(given.result.name);
    }
    const Record& record = pseudonymiser_ != nullptr ? renamed_ : given;
    if (csvOn_) {
        csv_.appendRow(record, options_.csvOptions);
        if (csv_.size() >= blockSize) {
            writeCsv(false);
        }
    }
    if (summaries_) {
        summaries_->add(record);
    }
    // Whether the summaries count it, for the outputs that say so.
    const bool counted = summaries_ && summaries_->counts(record);
    if (html_) {
        html_->add(record, counted);
    }
    if (exports_) {
        exports_->add(record, counted);
    }
    if (!options_.itemInputs.empty()) {
        // For the check of the item records, which match results by name; nothing of it
        // reaches an output with a name in it.
        results_.push_back(given);
    }
}

void Outputs::diagnostic(const Diagnostic& diagnostic) {
    err_ << describe(diagnostic) << '\n';
    if (diagnostic.kind == Diagnostic::Kind::Skipped) {
        problem_ = true;
        if (FileSummary* file = currentFile()) {
            ++file->skipped;
        }
    }
    if (html_) {
        html_->note(diagnostic);
    }
    if (exports_) {
        exports_->note(diagnostic);
    }
}

void Outputs::flush() {
    if (csvOn_ && !options_.csvPath) {
        writeCsv(true);
    }
}

void Outputs::cannotRead(std::string_view name, std::string_view why) {
    err_ << program << ": cannot read " << name << ": " << why << '\n';
    problem_ = true;
    if (FileSummary* file = currentFile()) {
        file->problem = "cannot read: " + std::string(why);
    }
}

void Outputs::cannotWrite(std::string_view name, std::string_view why) {
    err_ << program << ": cannot write " << name << ": " << why << '\n';
    problem_ = true;
}

void Outputs::finish(std::istream& in) {
    if (exports_) {
        for (const std::string& why :
             exports_->finish(summaries_ ? &*summaries_ : nullptr, files_)) {
            err_ << program << ": " << why << '\n';
            problem_ = true;
        }
    }
    if (!options_.itemInputs.empty()) {
        auto items = runItems(options_.itemInputs, options_.itemsCsvPath, options_.csvOptions,
                              results_, in, out_, err_, pseudonymiser_, options_.maxFalseAlarms);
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
        std::string why;
        auto file = OutputFile::create(*options_.htmlPath, why);
        if (!file) {
            cannotWrite(*options_.htmlPath, why);
        } else if (!file->write(html_->page(*summaries_)) || !file->commit()) {
            cannotWrite(*options_.htmlPath, file->problem());
        }
    }
}

void Outputs::writeCsv(bool flushStream) {
    if (csvFile_) {
        if (!csvFile_->write(csv_.text())) {
            cannotWrite(*options_.csvPath, csvFile_->problem());
            csvOn_ = false;
        }
    } else {
        out_.write(csv_.text().data(), static_cast<std::streamsize>(csv_.size()));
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

} // namespace quorvel::report
