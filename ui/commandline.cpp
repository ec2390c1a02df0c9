// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "quorvel/version.h"

#include <string_view>
#include <system_error>

namespace quorvel::ui {

Request requestOf(int argc, const char* const* argv) {
    if (argc != 2 || argv[1] == nullptr) {
        return Request::start;
    }
    const std::string_view arg = argv[1];
    if (arg == "--help") {
        return Request::help;
    }
    if (arg == "--version") {
        return Request::version;
    }
    return Request::start;
}

std::string helpText() {
    return "Usage: quorvel\n"
           "Give the Quorvel yes/no vocabulary test in a window.\n"
           "\n"
           "Quorvel takes no options. It loads its word lists from quorvel_res/ in the folder\n"
           "it is started in, and adds one result line per finished test to quorvel_dat.txt\n"
           "there, when that file exists. quorvel-launcher starts it in a folder set up for\n"
           "it; see quorvel(1) and quorvel-launcher(1).\n"
           "\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n";
}

std::string versionText() {
    return std::string("quorvel ") + QUORVEL_VERSION + "\n";
}

std::optional<std::string> startHint(const std::filesystem::path& workDir) {
    std::error_code error;
    if (std::filesystem::is_directory(workDir / "quorvel_res", error)) {
        return std::nullopt;
    }
    return "quorvel: there is no quorvel_res folder in " + workDir.string() +
           ", so no word list can be loaded. Start Quorvel with quorvel-launcher, which runs "
           "it in a folder with the word lists.\n";
}

} // namespace quorvel::ui
