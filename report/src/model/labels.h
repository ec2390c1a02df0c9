// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names the outputs group results by: a word list's language and a data file's class.

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel::report {

// The language of a word list: its name without a closing version mark such as "5K", "5Kv" or
// "5k", so that the two versions of a language pool ("Français 5K", "Français 5Kv" ->
// "Français"). A name without such a mark is its own language.
[[nodiscard]] std::string languageOf(std::string_view listName);

// A class is named by the path of its data file relative to the working folder, with '/' as
// separator; a file outside it keeps its absolute path. "-" is standard input.
[[nodiscard]] std::string classLabel(std::string_view path,
                                     const std::filesystem::path& workingFolder);

} // namespace quorvel::report
