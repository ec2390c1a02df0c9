// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quorvel/testrun.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvel::testing {

// The message of the Error that `step` raises, or "(no error)".
[[nodiscard]] std::string errorOf(const std::function<void()>& step);

// Starts, clicks the next-word arrow and answers `answers` items with no: 119 leaves the test
// one answer before its end.
void startAndAnswerNo(TestRun& run, int answers);

// Starts, clicks the arrow and answers every item as `answer` says for the item's level (-1 for
// a mark that is no digit) until the test ends. Returns the items shown, as "mark word".
std::vector<std::string> takeTest(TestRun& run, const std::function<bool(int level)>& answer);

} // namespace quorvel::testing
