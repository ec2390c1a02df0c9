// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The workbook export: a sheet of summaries first, then one sheet per class with a row per
// result, then the files read and the lines skipped; all numbers stored as numbers. Rows are
// written as results arrive.

#include "analysis/class_report.h"
#include "output/xlsx/xlsx.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::report {

// The name of a class's sheet: the folder of a data file called quorvel_dat.txt (room12 for
// room12/quorvel_dat.txt), otherwise the file's path.
[[nodiscard]] std::string classSheetTitle(std::string_view classLabel);

// A data file read, as the sheet "Files" lists it.
struct FileSummary {
    std::string label;    // the class label
    std::string modified; // when the file was last changed; empty if unknown
    std::optional<std::chrono::system_clock::time_point> modifiedAt; // the same, as a time
    long long lines = 0; // lines read, empty and skipped ones included
    long long results = 0;
    long long skipped = 0; // lines that were not a result
    std::string problem;   // why the file could not be read (wholly), if so
};

struct WorkbookInfo {
    std::string written;                                            // the date of the report
    std::optional<std::chrono::system_clock::time_point> writtenAt; // the same, as a time
    std::vector<FileSummary> files;
    bool pseudonymised = false; // names are pseudonyms: quote no line of the data files
};

class WorkbookReport {
public:
    // Skipped lines listed; the rest are counted.
    static constexpr std::size_t maxSkippedListed = 10000;

    explicit WorkbookReport(const std::string& path);

    // One result, in its class's sheet (its file is its class). `counted` says whether it is
    // in the summaries.
    void add(const Record& record, bool counted);

    // A line that was not a result, for the sheet "Skipped lines".
    void skipped(SkippedLine line);

    // Writes the summaries, the files read, the lines skipped and the file. The first problem
    // met, or none.
    [[nodiscard]] std::optional<std::string> finish(const ClassReport& report,
                                                    const WorkbookInfo& info);

private:
    struct Sheet {
        std::string classLabel;
        int index = 0;
        int nextRow = 0;
    };

    XlsxWriter book_;
    int summary_ = 0;
    std::vector<Sheet> sheets_;
    std::vector<SkippedLine> skipped_;
    std::size_t skippedSeen_ = 0;

    // The sheet of a class, added when its first result comes.
    [[nodiscard]] Sheet& sheetOf(const std::string& classLabel);
    void writeSummaries(const ClassReport& report);
    // One row of the summary sheet, from its first cell on; the next row.
    int writeSummaryRow(int row, std::string_view kind, std::string_view cls,
                        std::string_view group, const GroupStats& stats);
    void writeFiles(const WorkbookInfo& info);
    void writeSkipped(const WorkbookInfo& info);
};

} // namespace quorvel::report
