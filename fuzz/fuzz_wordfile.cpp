// Feeds arbitrary bytes as a word file through a whole test: loading, the start shuffle,
// every set, the split of every item and 120 answers.
#include "quorvel/error.h"
#include "quorvel/testrun.h"
#include "quorvel/wordfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class SilentView final : public quorvel::View {
public:
    int code = 0;
    bool panelHidden = false;
    std::string name = "Fuzz";

    void setEnabled(quorvel::Switchable, bool) override {}
    void hide(quorvel::Hideable control) override {
        panelHidden = panelHidden || control == quorvel::Hideable::Panel2;
    }
    void setText(quorvel::Caption, const std::string&) override {}
    void setGauge(int level, int value) override {
        if (level < 0 || level > 5 || value < 0 || value > 20) {
            std::abort();
        }
    }
    [[nodiscard]] int listIndex() const override { return 0; }
    [[nodiscard]] std::string listText() const override { return quorvel::entryName(0); }
    [[nodiscard]] int codeValue() const override { return code; }
    [[nodiscard]] std::string idText() const override { return name; }
    void startTimer() override {}
};

class FixedClock final : public quorvel::Clock {
public:
    [[nodiscard]] unsigned utcMillisecondOfDay() const override { return 0; }
};

const std::filesystem::path& workDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
        std::filesystem::path made = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(made / "quorvel_res");
        return made;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = workDir() / std::string(quorvel::catalogue[0].path);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    SilentView view;
    view.code = static_cast<int>(size % 9999);
    FixedClock clock;
    quorvel::TestRun run(view, clock, workDir());
    try {
        run.idok();
    } catch (const quorvel::Error&) {
        return 0; // too large for the store
    }
    run.nextwd();
    // Answer from the input's bytes; a yes on a mark that is no number is followed by a no.
    for (std::size_t answer = 0; !view.panelHidden; ++answer) {
        if (answer > 400) {
            std::abort(); // a test must end after 120 answers
        }
        const bool yes = size > 0 && (data[answer % size] & 1) != 0;
        try {
            if (yes) {
                run.YES();
                continue;
            }
        } catch (const quorvel::Error&) {
        }
        run.NO();
    }
    if (run.state().nextwd != 121 || run.state().savedata.find('\n') != std::string::npos) {
        std::abort();
    }
    return 0;
}
