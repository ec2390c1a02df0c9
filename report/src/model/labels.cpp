// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/labels.h"

#include "text/native_path.h"

namespace quorvel::report {

// Cuts names down to the ones results are grouped by. A list name loses its trailing blanks, then
// its last word if that reads as a version mark; a path is made absolute and normalised, then
// taken relative to the working folder.
std::string languageOf(std::string_view listName) {
    std::string_view name = listName;
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    const std::size_t blank = name.find_last_of(' ');
    if (blank == std::string_view::npos) {
        return std::string(name);
    }
    std::string_view mark = name.substr(blank + 1);
    // A version mark: digits, then K or k, then an optional v or V.
    std::size_t i = 0;
    while (i < mark.size() && mark[i] >= '0' && mark[i] <= '9') {
        ++i;
    }
    const bool digits = i > 0;
    const bool k = i < mark.size() && (mark[i] == 'K' || mark[i] == 'k');
    // What follows the digits and the K: "5Kv" leaves 3 - 2 = 1 and passes on its v, "5Kx" fails.
    const std::size_t rest = mark.size() - (k ? i + 1 : i);
    const bool version =
        digits && k && (rest == 0 || (rest == 1 && (mark.back() == 'v' || mark.back() == 'V')));
    if (!version) {
        return std::string(name);
    }
    std::string_view language = name.substr(0, blank);
    while (!language.empty() && language.back() == ' ') {
        language.remove_suffix(1);
    }
    // A bare mark behind a blank, " 5K", stays whole rather than giving an empty language.
    return language.empty() ? std::string(name) : std::string(language);
}

std::string classLabel(std::string_view path, const std::filesystem::path& workingFolder) {
    if (path == "-") {
        return "(standard input)";
    }
    namespace fs = std::filesystem;
    std::error_code ec;
#ifdef _WIN32
    // A network path (\\server\share\...) is shown as given: the library takes its first two
    // separators for one.
    const auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    if (path.size() > 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        return std::string(path);
    }
#endif
    const fs::path absolute = fs::absolute(nativePath(path), ec).lexically_normal();
    if (ec) {
        return std::string(path);
    }
    const fs::path relative = absolute.lexically_relative(workingFolder.lexically_normal());
    // The empty test comes first, as an empty path has no first element to read. Comparing a whole
    // element keeps a file named "..data" relative.
    if (relative.empty() || *relative.begin() == "..") {
        return absolute.generic_string();
    }
    return relative.generic_string();
}

} // namespace quorvel::report
