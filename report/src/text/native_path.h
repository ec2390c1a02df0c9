// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Paths are UTF-8 text throughout the report program (on Windows the command line is converted
// to UTF-8 at the start). The system is handed them here.

#include <filesystem>
#include <string_view>

namespace quorvel::report {

// The path that UTF-8 text names. On Windows std::filesystem would read narrow text in the
// ANSI code page, which cannot name every folder; the text is converted from UTF-8 instead.
[[nodiscard]] inline std::filesystem::path nativePath(std::string_view utf8) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(utf8);
#endif
}

} // namespace quorvel::report
