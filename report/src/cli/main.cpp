// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return static_cast<int>(
            quorvel::report::run(args, std::cin, std::cout, std::cerr, {.in = 0, .out = 1}));
    } catch (...) {
        // run() lets nothing out; this is for the arguments themselves.
        std::fputs("quorvel-report: out of memory\n", stderr);
        return 1;
    }
}
