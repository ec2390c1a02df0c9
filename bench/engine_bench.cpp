// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's cost for one whole test, against the cost of just reading the word file.
#include "quorvel/testing/fake_view.h"
#include "quorvel/testing/steps.h"
#include "quorvel/testing/word_files.h"
#include "quorvel/testrun.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The working folder holding quorvel_res/: QUORVEL_BENCH_DIR, else the source tree. The folder
// holds no data file, so nothing is written.
std::filesystem::path workDir() {
    if (const char* dir = std::getenv("QUORVEL_BENCH_DIR")) {
        return dir;
    }
    return QUORVEL_SOURCE_DIR;
}

void wholeTest(benchmark::State& state) {
    const auto dir = workDir();
    const quorvel::SystemClock clock;
    for (auto _ : state) {
        quorvel::testing::FakeView view;
        view.keepLog = false;
        quorvel::TestRun run(view, clock, dir);
        bool yes = false;
        quorvel::testing::takeTest(run, [&](int) { return yes = !yes; });
        benchmark::DoNotOptimize(run.state().savedata.data());
    }
}

void bareRead(benchmark::State& state) {
    const auto file = quorvel::testing::listFile(workDir(), 0);
    std::string text;
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        text.clear();
        char buffer[65536];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fd);
        benchmark::DoNotOptimize(text.data());
    }
}

} // namespace

BENCHMARK(bareRead);
BENCHMARK(wholeTest);
BENCHMARK_MAIN();
