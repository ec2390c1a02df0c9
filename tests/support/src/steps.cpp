// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/testing/steps.h"

#include "quorvel/error.h"

namespace quorvel::testing {

std::string errorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const Error& error) {
        return error.message();
    }
    return "(no error)";
}

void startAndAnswerNo(TestRun& run, int answers) {
    run.idok();
    run.nextwd();
    for (int i = 0; i < answers; ++i) {
        run.NO();
    }
}

std::vector<std::string> takeTest(TestRun& run, const std::function<bool(int level)>& answer) {
    run.idok();
    run.nextwd();
    std::vector<std::string> shown;
    while (run.state().nextwd <= itemsPerTest) {
        const std::string& mark = run.state().twordMark;
        shown.push_back(mark + " " + run.state().tword);
        const bool digit = mark.size() == 1 && mark[0] >= '0' && mark[0] <= '9';
        if (answer(digit ? mark[0] - '0' : -1)) {
            run.YES();
        } else {
            run.NO();
        }
    }
    return shown;
}

} // namespace quorvel::testing
