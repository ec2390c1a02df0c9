// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/class_outputs.h"

#include "output/csv/long_csv.h"
#include "text/native_path.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>
#ifdef _WIN32
#include <io.h>
#endif

namespace quorvel::report {

namespace {

// Feeds two exports as results stream by, a workbook and a long CSV table, and turns file times
// and the present moment into text. start() has to come before add() and note(), because these
// write only to what it opened; finish() comes last and puts the outputs in place. The workbook
// goes by path into the output's own temporary file, or into a scratch file that is copied over at
// the end. Long rows gather in longRows_ and leave in batches. A problem met with the workbook in
// finish() does not keep the long table from being closed.
std::string localTime(std::time_t t, bool zone) {
    std::tm tm{};
#ifdef _WIN32
    if (localtime_s(&tm, &t) != 0) {
        return {};
    }
#else
    if (localtime_r(&t, &tm) == nullptr) {
        return {};
    }
#endif
    char buffer[64] = {};
    const char* format = zone ? "%Y-%m-%d %H:%M %Z" : "%Y-%m-%d %H:%M";
    // strftime returns 0 when the text does not fit the buffer, so the result is then empty, as it
    // is after a failed conversion.
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, n);
}

} // namespace

std::string modifiedText(const std::string& path) {
    if (path == "-") {
        return {};
    }
    std::error_code ec;
    // With the error_code overload a missing or unreadable file gives an empty text instead of an
    // exception.
    const auto when = std::filesystem::last_write_time(nativePath(path), ec);
    if (ec) {
        return {};
    }
    // The file clock may count from another epoch and in finer ticks than the system clock; to_sys
    // moves the epoch, and the cast gives the duration that to_time_t accepts.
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
    const auto when = std::filesystem::last_write_time(nativePath(path), ec);
    if (ec) {
        return std::nullopt;
    }
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(when));
}

std::string nowText() {
    return localTime(std::time(nullptr), true);
}

ClassOutputs::ClassOutputs(ClassOutputOptions options) : options_(std::move(options)) {}

std::optional<std::string> ClassOutputs::startWorkbook() {
    // The caller has to check that xlsxPath is set, as start() does.
    const std::string& path = *options_.xlsxPath;
    std::string why;
    if (auto file = OutputFile::create(path, why)) {
        workbookFile_.emplace(std::move(*file));
    } else {
        return "cannot write " + path + ": " + why;
    }
    std::string bookPath = workbookFile_->temporaryPath();
    // An empty path means the output has no temporary file of its own that could be written by
    // name, so the workbook is built in a scratch file in the system's temporary folder.
    if (bookPath.empty()) {
        std::error_code ec;
        const auto folder = std::filesystem::temp_directory_path(ec);
        if (auto scratch = OutputFile::create((folder / "quorvel-report.xlsx").string(), why)) {
            workbookScratch_.emplace(std::move(*scratch));
        }
        if (!workbookScratch_ || workbookScratch_->temporaryPath().empty()) {
            workbookFile_.reset();
            return "cannot write " + path + ": " +
                   (why.empty() ? "no place for the workbook" : why);
        }
        bookPath = workbookScratch_->temporaryPath();
    }
    (workbookScratch_ ? *workbookScratch_ : *workbookFile_).handOverToPath();
    workbook_ = std::make_unique<WorkbookReport>(bookPath);
    return std::nullopt;
}

std::optional<std::string> ClassOutputs::start() {
    if (options_.xlsxPath) {
        if (auto why = startWorkbook()) {
            return why;
        }
    }
    if (options_.longPath) {
        std::string why;
        if (auto file = OutputFile::create(*options_.longPath, why)) {
            longFile_.emplace(std::move(*file));
        } else {
            return "cannot write " + *options_.longPath + ": " + why;
        }
        // The header waits in the buffer like any row, so a run without results still writes it in
        // finish().
        longRows_ = longCsvHeader(options_.csvOptions);
    }
    return std::nullopt;
}

void ClassOutputs::writeLongRows(bool all) {
    // Rows are held until 256 KiB have gathered, which saves a write per record; `all` sends the
    // rest whatever its size.
    if (longFile_ && (all || longRows_.size() >= 256 * 1024)) {
        longFile_->write(longRows_);
        longRows_.clear();
    }
}

void ClassOutputs::add(const Record& record, bool counted) {
    if (workbook_) {
        workbook_->add(record, counted);
    }
    if (longFile_) {
        longRows_ += longCsvRows(record, options_.csvOptions);
        writeLongRows(false);
    }
}

void ClassOutputs::note(const Diagnostic& diagnostic) {
    if (workbook_ && diagnostic.kind == Diagnostic::Kind::Skipped) {
        workbook_->skipped(skippedLineOf(diagnostic));
    }
}

// The workbook is put in place only when it was written whole, without any problem.
std::optional<std::string> ClassOutputs::finishWorkbook(const ClassReport& summaries,
                                                        const WorkbookInfo& info) {
    auto problem = workbook_->finish(summaries, info);
    // The report is destroyed before its file is read back or committed, so it no longer has a
    // hold on it.
    workbook_.reset();
    if (!problem && workbookScratch_) {
#ifdef _WIN32
        const int fd = ::_wopen(nativePath(workbookScratch_->temporaryPath()).c_str(),
                                _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
        const int fd = ::open(workbookScratch_->temporaryPath().c_str(), O_RDONLY | O_CLOEXEC);
#endif
        std::vector<char> buffer(256 * 1024);
        // After the loop n tells how it ended: 0 at the end of the scratch file, negative when
        // opening or reading failed, positive when the write was refused. The last case sets no
        // problem here and is left to commit().
        ssize_t n = fd < 0 ? -1 : 0;
        while (fd >= 0 && (n = ::read(fd, buffer.data(), buffer.size())) > 0 &&
               workbookFile_->write(std::string_view(buffer.data(), std::size_t(n)))) {
        }
        if (fd >= 0) {
            ::close(fd);
        }
        if (n < 0) {
            problem = std::strerror(errno);
        }
    }
    if (!problem && !workbookFile_->commit()) {
        problem = workbookFile_->problem();
    }
    workbookScratch_.reset();
    workbookFile_.reset();
    return problem;
}

std::vector<std::string> ClassOutputs::finish(const ClassReport* summaries,
                                              const WorkbookInfo& info) {
    std::vector<std::string> problems;
    // Without summaries the workbook is not finished and so never committed.
    if (workbook_ && summaries != nullptr) {
        if (auto problem = finishWorkbook(*summaries, info)) {
            problems.push_back("cannot write " + *options_.xlsxPath + ": " + *problem +
                               "; the workbook is not written");
        }
    }
    if (longFile_) {
        writeLongRows(true);
        if (!longFile_->commit()) {
            problems.push_back("cannot write " + *options_.longPath + ": " + longFile_->problem());
        }
        longFile_.reset();
    }
    return problems;
}

} // namespace quorvel::report
