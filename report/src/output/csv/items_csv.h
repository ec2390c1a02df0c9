// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/item_analysis.h"
#include "output/csv/csv.h"

#include <string>

namespace quorvel::report {

// The per-item table: list, level, item, line, slot, answers, yes, yes_share, yes_share_low,
// item_rest,
// false_alarm_rank, median_rt_ms; one row per item, CR LF line ends, UTF-8.
[[nodiscard]] std::string itemsCsv(const ItemAnalysis& analysis, const CsvOptions& options = {});

} // namespace quorvel::report
