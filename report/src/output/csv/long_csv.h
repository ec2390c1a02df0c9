// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tidy ("long") table for statistics programs: one row per result and band, so that a
// model of yes answers by band, list and class needs no reshaping.

#include "output/csv/csv.h"
#include "stats/measures.h"

#include <string>
#include <string_view>

namespace quorvel::report {

struct LongResult {
    std::string_view classLabel; // the data file, relative to the working folder
    int line = 0;
    std::string_view name; // or its pseudonym
    std::string_view list;
    std::string_view language;
    BandCounts counts{};
    bool invalid = false;
};

// The header row: class, line, name, list, language, band, level, yes, items, share,
// share_low, share_high, invalid. Begins with the byte order mark when the options ask for it.
[[nodiscard]] std::string longCsvHeader(const CsvOptions& options);

// Six rows for one result: the bands 1k..5k (levels 1..5), then the control band Err (level 0).
// share = yes / 20 with its 95 % Wilson interval.
[[nodiscard]] std::string longCsvRows(const LongResult& result, const CsvOptions& options);

} // namespace quorvel::report
