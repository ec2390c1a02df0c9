// The engine's cost for one whole test, against the cost of just reading the word file.
#include "quorvel/error.h"
#include "quorvel/testrun.h"
#include "quorvel/wordfile.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class NullView final : public quorvel::View {
public:
    bool ended = false;
    void setEnabled(quorvel::Switchable, bool) override {}
    void hide(quorvel::Hideable control) override {
        ended = ended || control == quorvel::Hideable::Panel2;
    }
    void setText(quorvel::Caption, const std::string& text) override {
        benchmark::DoNotOptimize(text.data());
    }
    void setGauge(int, int value) override { benchmark::DoNotOptimize(value); }
    [[nodiscard]] int listIndex() const override { return 0; }
    [[nodiscard]] std::string listText() const override { return quorvel::entryName(0); }
    [[nodiscard]] int codeValue() const override { return 9999; }
    [[nodiscard]] std::string idText() const override { return "Bench"; }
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
        NullView view;
        quorvel::TestRun run(view, clock, dir);
        run.idok();
        run.nextwd();
        bool yes = false;
        while (!view.ended) {
            yes = !yes;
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
    const auto file = workDir() / std::string(quorvel::catalogue[0].path);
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
