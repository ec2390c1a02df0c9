// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/testing/fake_clock.h"
#include "quorvel/testing/fake_view.h"
#include "quorvel/testing/steps.h"
#include "quorvel/testrun.h"
#include "quorvel/wordfile.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;

class ShippedList : public ::testing::TestWithParam<int> {};

// Every list the program ships supports whole tests: whatever the order, each answer is a
// level 0 to 5 and all yes fills every gauge to exactly 20.
TEST_P(ShippedList, AllYesGivesTwentyOfEachLevel) {
    for (const int code : {0, 1, 777, 4242, 9998}) {
        FakeView view;
        view.listIndexValue = GetParam();
        view.listTextValue = entryName(GetParam());
        view.codeValueValue = code;
        FakeClock clock;
        TestRun run(view, clock, QUORVEL_SOURCE_DIR);
        for (const std::string& shown : takeTest(run, [](int) { return true; })) {
            ASSERT_GT(shown.size(), 2u) << "an item without a word, code " << code;
        }
        EXPECT_EQ(run.state().lvText,
                  (std::array<std::string, 6>{"20", "20", "20", "20", "20", "20"}))
            << "code " << code;
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ShippedList, ::testing::Range(0, 8), [](const auto& info) {
    const std::filesystem::path path(catalogue[static_cast<std::size_t>(info.param)].path);
    return path.stem().string();
});
