// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/testing/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

namespace quorvel::testing {

TempDir::TempDir() {
#ifdef _WIN32
    // No mkdtemp: a random name, made only if nobody has it yet.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("quorvel-" + std::to_string(random() % 1'000'000'000u));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
        }
    }
    if (path_.empty()) {
        throw std::system_error(std::make_error_code(std::errc::file_exists),
                                "cannot make a temporary folder");
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(),
                                "cannot make a temporary folder from " + pattern);
    }
    path_ = pattern;
#endif
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace quorvel::testing
