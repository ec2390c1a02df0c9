// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an existing file holds, told from its first bytes.

#include <string>

namespace quorvel::report {

// Whether an existing file begins like a data file: a result line among its first 64 KiB.
[[nodiscard]] bool holdsResultLines(const std::string& path);

} // namespace quorvel::report
