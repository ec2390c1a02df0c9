// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as an item record to the report's reader, whole and in pieces whose
// sizes come from the input, and analyses the tests read. The two readings must agree, and
// every test kept must hold the positions 1 to 120 once each.
#include "analysis/item_analysis.h"
#include "input/item_record.h"
#include "quorvel/scores.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using quorvel::report::Diagnostic;
using quorvel::report::ItemTest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const quorvel::report::ItemsFile whole = quorvel::report::readItemsFile(bytes, "i.tsv");

    std::size_t tests = 0;
    std::size_t remarks = 0;
    quorvel::report::ItemRecordReader reader(
        "i.tsv", [&tests](ItemTest&&) { ++tests; }, [&remarks](Diagnostic&&) { ++remarks; });
    const std::size_t step = size > 0 ? 1 + data[size - 1] % 31 : 1;
    for (std::size_t at = 0; at < size; at += step) {
        reader.feed(bytes.substr(at, step));
    }
    reader.finish();
    if (tests != whole.tests.size() || remarks != whole.diagnostics.size()) {
        std::abort();
    }
    for (const ItemTest& test : whole.tests) {
        if (test.answers.size() != quorvel::itemsPerTest) {
            std::abort();
        }
        for (std::size_t i = 0; i < test.answers.size(); ++i) {
            if (test.answers[i].position != int(i) + 1) {
                std::abort();
            }
        }
    }
    (void)quorvel::report::analyseItems(whole.tests, {});
    return 0;
}
