// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "quorvel/datafile.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel::testing {

// Appends `line` to `file` and returns the message of the error the append raised, or
// "(no error)".
[[nodiscard]] std::string appendError(const std::filesystem::path& file, std::string_view line,
                                      const AppendPolicy& policy = {});

} // namespace quorvel::testing
