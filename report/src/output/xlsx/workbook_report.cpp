// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/xlsx/workbook_report.h"

#include "stats/indices.h"
#include "text/native_path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

namespace quorvel::report {

namespace {

constexpr std::array<std::string_view, 31> resultColumns = {"Line",
                                                            "Name",
                                                            "List",
                                                            "Language",
                                                            "t1",
                                                            "t2",
                                                            "t3",
                                                            "t4",
                                                            "t5",
                                                            "t0",
                                                            "Raw",
                                                            "Raw stored",
                                                            "Adjusted",
                                                            "Adjusted stored",
                                                            "Vocabulary low",
                                                            "Vocabulary high",
                                                            "h",
                                                            "f",
                                                            "h - f",
                                                            "cfg",
                                                            "A'",
                                                            "d'",
                                                            "I_SDT",
                                                            "Delta-m",
                                                            "Percent correct",
                                                            "Standing",
                                                            "Counted",
                                                            "All yes",
                                                            "All no",
                                                            "Many false alarms",
                                                            "Notes"};

// What the page shows of each group: the adjusted and the raw scores, the indices, the mean
// share of yes per band and the reliability of the raw score (lists only).
constexpr std::array<std::string_view, 29> summaryColumns = {
    "Group",      "Class",         "List or language", "Results",      "Counted",
    "Left out",   "Adjusted mean", "Adjusted SD",      "Adjusted min", "Adjusted max",
    "h - f mean", "cfg mean",      "I_SDT mean",       "Delta-m mean", "Percent correct mean",
    "d' mean",    "Raw alpha",     "Raw SEM (words)",  "Raw mean",     "Raw SD",
    "Raw min",    "Raw max",       "A' mean",          "1k share",     "2k share",
    "3k share",   "4k share",      "5k share",         "Err share"};

std::optional<double> meanOf(const RunningSummary& values) {
    const Summary s = values.summary();
    return s.count > 0 ? std::optional(s.mean) : std::nullopt;
}

std::string standingText(Standing s) {
    switch (s) {
    case Standing::Invalid:
        return "invalid";
    case Standing::Warning:
        return "warning";
    case Standing::Clean:
        break;
    }
    return "valid";
}

// What the columns of flags leave out: the flags that make no column of their own.
std::string notesOf(const Flags& marks) {
    std::string notes;
    const auto note = [&notes](bool on, std::string_view text) {
        if (on) {
            notes += (notes.empty() ? "" : "; ") + std::string(text);
        }
    };
    note(marks.countOutOfRange, "count above 20");
    note(marks.scoresDiffer, "stored scores differ");
    note(marks.joined, "joined line");
    return notes;
}

} // namespace

std::string classSheetTitle(std::string_view classLabel) {
    const std::filesystem::path path = nativePath(classLabel);
    if (path.filename() == "quorvel_dat.txt" && path.has_parent_path()) {
        return path.parent_path().generic_string();
    }
    return std::string(classLabel);
}

WorkbookReport::WorkbookReport(const std::string& path) : book_(path) {
    summary_ = book_.addSheet("Summary");
    for (std::size_t c = 0; c < summaryColumns.size(); ++c) {
        book_.columnWidth(summary_, int(c), int(c), c < 3 ? 24 : 12);
    }
}

WorkbookReport::Sheet& WorkbookReport::sheetOf(const std::string& classLabel) {
    const auto found = std::find_if(sheets_.begin(), sheets_.end(),
                                    [&](const Sheet& s) { return s.classLabel == classLabel; });
    if (found != sheets_.end()) {
        return *found;
    }
    Sheet added;
    added.classLabel = classLabel;
    added.index = book_.addSheet(classSheetTitle(classLabel));
    book_.text(added.index, 0, 0, "Class");
    book_.heading(added.index, 0, 1, classLabel);
    for (std::size_t c = 0; c < resultColumns.size(); ++c) {
        book_.heading(added.index, 1, int(c), resultColumns[c]);
    }
    book_.columnWidth(added.index, 1, 1, 24);
    book_.columnWidth(added.index, 2, 3, 14);
    book_.freezeTopRows(added.index, 2);
    added.nextRow = 2;
    sheets_.push_back(std::move(added));
    return sheets_.back();
}

void WorkbookReport::add(const Record& r, bool counted) {
    Sheet& sheet = sheetOf(r.file);
    const int s = sheet.index;
    const int row = sheet.nextRow++;
    int col = 0;
    book_.number(s, row, col++, double(r.line));
    book_.text(s, row, col++, r.result.name);
    book_.text(s, row, col++, r.result.listName);
    book_.text(s, row, col++, r.language);
    for (const int level : {1, 2, 3, 4, 5, 0}) {
        book_.number(s, row, col++, r.result.counts[level]);
    }
    book_.number(s, row, col++, double(r.recomputed.raw));
    book_.number(s, row, col++, double(r.result.storedRaw));
    book_.number(s, row, col++, double(r.recomputed.adjusted));
    book_.number(s, row, col++, double(r.result.storedAdjusted));
    if (const auto& interval = r.extra.interval) {
        book_.number(s, row, col, std::round(interval->words.low));
        book_.number(s, row, col + 1, std::round(interval->words.high));
    }
    col += 2;
    if (const auto& ix = r.indices) {
        book_.number(s, row, col, ix->h);
        book_.number(s, row, col + 1, ix->f);
        book_.number(s, row, col + 2, ix->hMinusF);
        book_.optionalNumber(s, row, col + 3, ix->cfg);
        book_.number(s, row, col + 4, ix->aPrime);
        book_.number(s, row, col + 5, ix->dPrime);
    }
    col += 6;
    book_.optionalNumber(s, row, col++, r.extra.isdt);
    book_.optionalNumber(s, row, col++, r.extra.deltaM);
    book_.optionalNumber(s, row, col++, r.extra.percentCorrect);
    book_.text(s, row, col++, standingText(r.standing));
    book_.number(s, row, col++, counted ? 1 : 0);
    book_.number(s, row, col++, r.flags.allYes ? 1 : 0);
    book_.number(s, row, col++, r.flags.allNo ? 1 : 0);
    book_.number(s, row, col++, r.flags.manyFalseAlarms ? 1 : 0);
    book_.text(s, row, col++, notesOf(r.flags));
}

int WorkbookReport::writeSummaryRow(int row, std::string_view kind, std::string_view cls,
                                    std::string_view group, const GroupStats& g) {
    // Mean, SD, min and max in four cells from `col`; empty where they are not defined.
    const auto summaryCells = [this, row](int col, const Summary& values) {
        if (values.count > 0) {
            book_.number(summary_, row, col, values.mean);
            if (values.count > 1) {
                book_.number(summary_, row, col + 1, values.sd);
            }
            book_.number(summary_, row, col + 2, values.min);
            book_.number(summary_, row, col + 3, values.max);
        }
    };
    int col = 0;
    book_.text(summary_, row, col++, kind);
    book_.text(summary_, row, col++, cls);
    book_.text(summary_, row, col++, group);
    book_.number(summary_, row, col++, g.results);
    book_.number(summary_, row, col++, g.counted());
    book_.number(summary_, row, col++, g.excluded);
    summaryCells(col, g.adjusted.summary());
    col += 4;
    for (const RunningSummary* values :
         {&g.hMinusF, &g.cfg, &g.isdt, &g.deltaM, &g.percentCorrect, &g.dPrime}) {
        book_.optionalNumber(summary_, row, col++, meanOf(*values));
    }
    if (kind == "List" && g.reliability.enough()) { // never over pooled lists
        book_.optionalNumber(summary_, row, col, g.reliability.alpha());
        book_.optionalNumber(summary_, row, col + 1, g.reliability.semWords());
    }
    col += 2;
    summaryCells(col, g.raw.summary());
    col += 4;
    book_.optionalNumber(summary_, row, col++, meanOf(g.aPrime));
    for (const std::size_t level : {1u, 2u, 3u, 4u, 5u, 0u}) {
        if (g.profiled > 0) {
            book_.number(summary_, row, col, g.shareSums[level] / g.profiled);
        }
        ++col;
    }
    return row + 1;
}

void WorkbookReport::writeSummaries(const ClassReport& report) {
    int row = 0;
    book_.heading(summary_, row, 0, "Summaries");
    book_.text(summary_, row, 3,
               report.invalidIncluded() ? "Invalid results are included."
                                        : "Invalid results are left out of the summaries.");
    ++row;
    for (std::size_t c = 0; c < summaryColumns.size(); ++c) {
        book_.heading(summary_, row, int(c), summaryColumns[c]);
    }
    ++row;
    for (const auto& c : report.classes()) {
        for (const auto& list : c.lists) {
            row = writeSummaryRow(row, "List", c.label, list.list, list.stats);
        }
        row = writeSummaryRow(row, "Class", c.label, "", c.stats);
    }
    for (const auto& lang : report.languages()) {
        row = writeSummaryRow(row, "Language", "", lang.language, lang.stats);
    }
    writeSummaryRow(row, "All", "", "", report.all());
}

void WorkbookReport::skipped(SkippedLine line) {
    if (++skippedSeen_ <= maxSkippedListed) {
        skipped_.push_back(std::move(line));
    }
}

void WorkbookReport::writeFiles(const WorkbookInfo& info) {
    const int sheet = book_.addSheet("Files");
    // Dates are spreadsheet dates, in UTC, so that they sort and compute whatever the zone of
    // the computer that opens the workbook.
    book_.heading(sheet, 0, 0, "Report written (UTC)");
    if (info.writtenAt) {
        book_.dateTime(sheet, 0, 1, *info.writtenAt);
    } else {
        book_.text(sheet, 0, 1, info.written);
    }
    constexpr std::array<std::string_view, 6> columns = {
        "File", "Last changed (UTC)", "Lines read", "Results", "Lines skipped", "Problem"};
    for (std::size_t c = 0; c < columns.size(); ++c) {
        book_.heading(sheet, 2, int(c), columns[c]);
    }
    book_.columnWidth(sheet, 0, 0, 32);
    book_.columnWidth(sheet, 1, 1, 20);
    book_.columnWidth(sheet, 2, 4, 12);
    book_.columnWidth(sheet, 5, 5, 40);
    int row = 3;
    for (const FileSummary& file : info.files) {
        book_.text(sheet, row, 0, file.label);
        if (file.modifiedAt) {
            book_.dateTime(sheet, row, 1, *file.modifiedAt);
        }
        book_.number(sheet, row, 2, double(file.lines));
        book_.number(sheet, row, 3, double(file.results));
        book_.number(sheet, row, 4, double(file.skipped));
        book_.text(sheet, row, 5, file.problem);
        ++row;
    }
}

void WorkbookReport::writeSkipped(const WorkbookInfo& info) {
    const int sheet = book_.addSheet("Skipped lines");
    book_.heading(sheet, 0, 0, "File");
    book_.heading(sheet, 0, 1, "Line");
    book_.heading(sheet, 0, 2, "Reason");
    if (!info.pseudonymised) {
        book_.heading(sheet, 0, 3, "Start of the line");
    }
    book_.columnWidth(sheet, 0, 0, 32);
    book_.columnWidth(sheet, 2, 3, 48);
    book_.freezeTopRows(sheet, 1);
    int row = 1;
    for (const SkippedLine& line : skipped_) {
        book_.text(sheet, row, 0, line.classLabel);
        book_.number(sheet, row, 1, double(line.line));
        book_.text(sheet, row, 2, line.reason);
        if (!info.pseudonymised) {
            book_.text(sheet, row, 3, line.excerpt);
        }
        ++row;
    }
    if (skippedSeen_ == 0) {
        book_.text(sheet, row, 0, "No line was skipped.");
    } else if (skippedSeen_ > skipped_.size()) {
        book_.text(sheet, row, 0,
                   std::to_string(skippedSeen_ - skipped_.size()) +
                       " more skipped lines are not listed; standard error names each.");
    }
}

std::optional<std::string> WorkbookReport::finish(const ClassReport& report,
                                                  const WorkbookInfo& info) {
    writeSummaries(report);
    writeFiles(info);
    writeSkipped(info);
    return book_.close();
}

} // namespace quorvel::report
