// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace quorvel::report {

// Text with &, <, >, " and ' escaped; control characters become U+FFFD.
[[nodiscard]] std::string escapeHtml(std::string_view text);

} // namespace quorvel::report
