// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/item_analysis.h"
#include "privacy/pseudonym.h"

#include <string>

namespace quorvel::report {

// The page's section on the items: per list the reliability, response times, the pseudowords
// most often taken for words and every item; then the tests whose record disagrees with their
// result line, named by their pseudonyms when `pseudonymiser` is given.
[[nodiscard]] std::string itemsHtml(const ItemAnalysis& analysis,
                                    const Pseudonymiser* pseudonymiser = nullptr);

} // namespace quorvel::report
