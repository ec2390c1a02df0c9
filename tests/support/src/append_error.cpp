// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/testing/append_error.h"

#include "quorvel/error.h"

namespace quorvel::testing {

std::string appendError(const std::filesystem::path& file, std::string_view line,
                        const AppendPolicy& policy) {
    try {
        appendResult(file, line, policy);
    } catch (const Error& error) {
        return error.message();
    }
    return "(no error)";
}

} // namespace quorvel::testing
