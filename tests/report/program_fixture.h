// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs the report program on files in a fresh folder of the test's own, with its standard output
// and error kept for the test to read.

#include "cli/cli.h"
#include "quorvel/testing/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::report::test_support {

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        temp_.emplace();
        dir_ = temp_->path();
    }
    void TearDown() override { temp_.reset(); }

    // With '/' between folders, as the program names files in its outputs on every system.
    std::string path(const std::string& name) const { return (dir_ / name).generic_string(); }
    std::string write(const std::string& name, std::string_view bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    ExitCode run(std::vector<std::string> args, std::string_view input = "") {
        std::istringstream in{std::string(input)};
        out_.str("");
        err_.str("");
        return quorvel::report::run(args, in, out_, err_);
    }

    std::optional<quorvel::testing::TempDir> temp_;
    std::filesystem::path dir_;
    std::ostringstream out_;
    std::ostringstream err_;
};

} // namespace quorvel::report::test_support
