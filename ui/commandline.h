// SPDX-License-Identifier: GPL-3.0-or-later
// What the program makes of its command line before any window exists. The window takes no
// options: only a lone --help or --version is answered, on standard output and without a
// window; every other start is the window's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvel::ui {

enum class Request { start, help, version };

[[nodiscard]] Request requestOf(int argc, const char* const* argv);
[[nodiscard]] std::string helpText();
[[nodiscard]] std::string versionText();

// A line for the terminal when `workDir` has no word lists, since then no list can be loaded;
// the window opens all the same.
[[nodiscard]] std::optional<std::string> startHint(const std::filesystem::path& workDir);

} // namespace quorvel::ui
