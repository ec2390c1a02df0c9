// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tidy ("long") table for statistics programs: one row per result and band, so that a
// model of yes answers by band, list and class needs no reshaping.

#include "model/record.h"
#include "output/csv/csv.h"

#include <string>
#include <string_view>

namespace quorvel::report {

// The header row: class, line, name, list, language, band, level, yes, items, share,
// share_low, share_high, invalid. Begins with the byte order mark when the options ask for it.
[[nodiscard]] std::string longCsvHeader(const CsvOptions& options);

// Six rows for one result: the bands 1k..5k (levels 1..5), then the control band Err (level 0).
// share = yes / 20 with its 95 % Wilson interval.
// The class is the record's file; `invalid` is 1 for an invalid result.
[[nodiscard]] std::string longCsvRows(const Record& record, const CsvOptions& options);

} // namespace quorvel::report
