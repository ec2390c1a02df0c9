// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's cost for one whole test, against the cost of just reading the word file.
#include "quorvel/testing/word_files.h"
#include "quorvel/testrun.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A window that keeps nothing: the measurement is the engine's, not a recording view's.
class QuietView final : public quorvel::View {
public:
    void setEnabled(quorvel::Switchable /*control*/, bool /*enabled*/) override {}
    void hide(quorvel::Hideable /*control*/) override {}
    void setText(quorvel::Caption /*control*/, const std::string& text) override {
        benchmark::DoNotOptimize(text.data());
    }
    void setGauge(int /*level*/, int value) override { benchmark::DoNotOptimize(value); }
    [[nodiscard]] int listIndex() const override { return 0; }
    [[nodiscard]] std::string listText() const override { return "English 5K"; }
    [[nodiscard]] int codeValue() const override { return quorvel::clockSeededCode; }
    [[nodiscard]] std::string idText() const override { return "Tester"; }
    void startTimer() override {}
};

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
        QuietView view;
        quorvel::TestRun run(view, clock, dir);
        run.idok();
        run.nextwd();
        for (bool yes = false; run.state().nextwd <= quorvel::itemsPerTest; yes = !yes) {
            if (yes) {
                run.YES();
            } else {
                run.NO();
            }
        }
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
