// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/class_outputs.h"

#include "output/csv/long_csv.h"
#include "output/html/html.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

namespace quorvel::report {

namespace {

std::string localTime(std::time_t t, bool zone) {
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) {
        return {};
    }
    char buffer[64] = {};
    const char* format = zone ? "%Y-%m-%d %H:%M %Z" : "%Y-%m-%d %H:%M";
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, n);
}

} // namespace

std::string modifiedText(const std::string& path) {
    if (path == "-") {
        return {};
    }
    std::error_code ec;
    const auto when = std::filesystem::last_write_time(path, ec);
    if (ec) {
        return {};
    }
    const auto system = std::chrono::file_clock::to_sys(when);
    return localTime(std::chrono::system_clock::to_time_t(
                         std::chrono::time_point_cast<std::chrono::system_clock::duration>(system)),
                     false);
}

std::optional<std::chrono::system_clock::time_point> modifiedTime(const std::string& path) {
    if (path == "-") {
        return std::nullopt;
    }
    std::error_code ec;
    const auto when = std::filesystem::last_write_time(path, ec);
    if (ec) {
        return std::nullopt;
    }
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(when));
}

std::string nowText() {
    return localTime(std::time(nullptr), true);
}

ClassOutputs::ClassOutputs(ClassOutputOptions options)
    : options_(std::move(options)), report_(options_.includeInvalid, options_.includeJoined) {}

std::optional<std::string> ClassOutputs::start() {
    if (options_.xlsxPath) {
        workbook_ = std::make_unique<WorkbookReport>(*options_.xlsxPath);
    }
    if (options_.longPath) {
        longFile_.open(*options_.longPath, std::ios::binary | std::ios::trunc);
        if (!longFile_) {
            return "cannot write " + *options_.longPath + ": " + std::strerror(errno);
        }
        longFile_ << longCsvHeader(options_.csvOptions);
    }
    return std::nullopt;
}

void ClassOutputs::add(const Record& record) {
    const ClassResult r = classResultOf(record);
    const bool counted = report_.counts(r.marks);
    report_.add(r);
    if (workbook_) {
        workbook_->add(r, counted);
    }
    if (longFile_.is_open()) {
        const std::string language = languageOf(r.list);
        LongResult row;
        row.classLabel = r.classLabel;
        row.line = r.line;
        row.name = r.name;
        row.list = r.list;
        row.language = language;
        row.counts = r.counts;
        row.invalid = standing(r.marks) == Standing::Invalid;
        longFile_ << longCsvRows(row, options_.csvOptions);
    }
}

void ClassOutputs::note(const Diagnostic& diagnostic) {
    if (workbook_ && diagnostic.kind == Diagnostic::Kind::Skipped) {
        workbook_->skipped(skippedLineOf(diagnostic));
    }
}

std::vector<std::string> ClassOutputs::finish(const WorkbookInfo& info) {
    std::vector<std::string> problems;
    if (workbook_) {
        if (auto problem = workbook_->finish(report_, info)) {
            problems.push_back("cannot write " + *options_.xlsxPath + ": " + *problem);
        }
        workbook_.reset();
    }
    if (longFile_.is_open()) {
        longFile_.close();
        if (!longFile_) {
            problems.push_back("cannot write " + *options_.longPath + ": write error");
        }
    }
    return problems;
}

} // namespace quorvel::report
