// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The workbook export: a sheet of summaries first, then one sheet per class with a row per
// result, all numbers stored as numbers. Rows are written as results arrive.

#include "quorvel/report/class_report.h"
#include "quorvel/report/xlsx.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::report {

// The name of a class's sheet: the folder of a data file called quorvel_dat.txt (room12 for
// room12/quorvel_dat.txt), otherwise the file's path.
[[nodiscard]] std::string classSheetTitle(std::string_view classLabel);

class WorkbookReport {
public:
    explicit WorkbookReport(const std::string& path);

    // One result, in its class's sheet. `counted` says whether it is in the summaries.
    void add(const ClassResult& result, bool counted);

    // Writes the summaries and the file. The first problem met, or none.
    [[nodiscard]] std::optional<std::string> finish(const ClassReport& report);

private:
    struct Sheet {
        std::string classLabel;
        int index = 0;
        int nextRow = 0;
    };

    XlsxWriter book_;
    int summary_ = 0;
    std::vector<Sheet> sheets_;
};

} // namespace quorvel::report
