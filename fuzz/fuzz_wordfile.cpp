// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a word file through a whole test: loading, the start shuffle,
// every set, the split of every item and 120 answers. The view raises std::out_of_range, and
// so ends the run as a crash, for a gauge request outside lv0 to lv5 or 0 to 20.
#include "quorvel/error.h"
#include "quorvel/testing/fake_clock.h"
#include "quorvel/testing/fake_view.h"
#include "quorvel/testing/temp_dir.h"
#include "quorvel/testing/word_files.h"
#include "quorvel/testrun.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// The working folder of every run; removed when the fuzzer exits normally.
const quorvel::testing::TempDir workDir;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvel::testing::writeList(workDir.path(), 0,
                                std::string_view(reinterpret_cast<const char*>(data), size));

    quorvel::testing::FakeView view;
    view.keepLog = false;
    view.codeValueValue = static_cast<int>(size % quorvel::clockSeededCode);
    view.idTextValue = "Fuzz";
    const quorvel::testing::FakeClock clock;
    quorvel::TestRun run(view, clock, workDir.path());
    try {
        run.idok();
    } catch (const quorvel::Error&) {
        return 0; // too large for the store
    }
    run.nextwd();
    // Answer from the input's bytes; a yes on a mark that is no number is followed by a no.
    for (std::size_t answer = 0; !view.ended(); ++answer) {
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
    if (run.state().nextwd != quorvel::itemsPerTest + 1 ||
        run.state().savedata.find('\n') != std::string::npos) {
        std::abort();
    }
    return 0;
}
