// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// clang-format off: after windows.h
#include <shellapi.h>
// clang-format on

namespace {

// The command line as UTF-8 text, whatever the ANSI code page: paths with any letters work.
std::vector<std::string> utf8Arguments() {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        const int bytes =
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<std::size_t>(bytes > 0 ? bytes : 1), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), bytes, nullptr, nullptr);
        arg.resize(arg.size() - 1);
        args.push_back(std::move(arg));
    }
    ::LocalFree(wide);
    return args;
}

} // namespace

int main() {
    // The same bytes as on other systems: no CR added to line ends, and the console shows the
    // UTF-8 that the program writes.
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
    try {
        return static_cast<int>(quorvel::report::run(utf8Arguments(), std::cin, std::cout,
                                                     std::cerr, {.in = 0, .out = 1}));
    } catch (...) {
        // run() lets nothing out; this is for the arguments themselves.
        std::fputs("quorvel-report: out of memory\n", stderr);
        return 1;
    }
}
#else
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
#endif
