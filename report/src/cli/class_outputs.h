// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The exports of the class view fed as results stream by: the workbook, with the summaries it
// ends with, and the long table.

#include "analysis/class_report.h"
#include "input/data_file.h"
#include "io/files.h"
#include "output/csv/csv.h"
#include "output/xlsx/workbook_report.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::report {

struct ClassOutputOptions {
    std::optional<std::string> xlsxPath;
    std::optional<std::string> longPath;
    CsvOptions csvOptions;
    std::filesystem::path workingFolder;
};

class ClassOutputs {
public:
    explicit ClassOutputs(ClassOutputOptions options);

    // Before the first result; opening the long table may fail: the message, or none.
    [[nodiscard]] std::optional<std::string> start();

    // One result; its file is its class label. `counted` says whether the summaries count it.
    void add(const Record& record, bool counted);

    // A line that was skipped is listed in the workbook.
    void note(const Diagnostic& diagnostic);

    // Writes the workbook, with the run's summaries (there whenever a workbook is asked for),
    // and closes the long table: the problems met.
    [[nodiscard]] std::vector<std::string> finish(const ClassReport* summaries,
                                                  const WorkbookInfo& info);

private:
    ClassOutputOptions options_;
    std::unique_ptr<WorkbookReport> workbook_;
    std::optional<OutputFile> workbookFile_;
    // Where a workbook for a pipe or a device is made before it is copied there.
    std::optional<OutputFile> workbookScratch_;
    std::optional<OutputFile> longFile_;
    std::string longRows_; // rows not yet written

    [[nodiscard]] std::optional<std::string> startWorkbook();
    [[nodiscard]] std::optional<std::string> finishWorkbook(const ClassReport& summaries,
                                                            const WorkbookInfo& info);
    void writeLongRows(bool all);
};

// When a file was last changed, as "YYYY-MM-DD HH:MM" in local time; empty if unknown.
[[nodiscard]] std::string modifiedText(const std::string& path);
// The same as a time; none for standard input or when unknown.
[[nodiscard]] std::optional<std::chrono::system_clock::time_point>
modifiedTime(const std::string& path);
// The present moment in the same form, with the time zone.
[[nodiscard]] std::string nowText();

} // namespace quorvel::report
