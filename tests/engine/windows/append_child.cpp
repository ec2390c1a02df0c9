// SPDX-License-Identifier: GPL-3.0-or-later
// Another copy of the program finishing tests, for the data-file tests on Windows:
//   engine_append_child FILE WHO COUNT CHUNK FLUSH_MS PATIENCE_MS
// appends COUNT result lines "WHO 0" to "WHO COUNT-1" to FILE, the system taking at most CHUNK
// bytes a call (0: all) and each flush taking FLUSH_MS longer; the lock is waited for at most
// PATIENCE_MS. Exits 0, or 1 with the error message on the standard error.
#include "quorvel/datafile.h"
#include "quorvel/error.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <windows.h>
// clang-format off: after windows.h
#include <shellapi.h>
// clang-format on

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 7) {
        std::fputs("usage: engine_append_child FILE WHO COUNT CHUNK FLUSH_MS PATIENCE_MS\n",
                   stderr);
        return 2;
    }
    const std::filesystem::path file(argv[1]);
    std::string who;
    for (const wchar_t* c = argv[2]; *c != 0; ++c) {
        who += static_cast<char>(*c);
    }
    const long count = std::wcstol(argv[3], nullptr, 10);
    const auto chunk = static_cast<unsigned long>(std::wcstol(argv[4], nullptr, 10));
    const auto flushMs = static_cast<DWORD>(std::wcstol(argv[5], nullptr, 10));
    const long patienceMs = std::wcstol(argv[6], nullptr, 10);

    quorvel::AppendPolicy policy;
    policy.lockPatience = std::chrono::milliseconds(patienceMs);
    if (chunk > 0) {
        // Small pieces, with a pause after each: two writers that do not take turns mix them.
        policy.write = [chunk](void* handle, const void* bytes, unsigned long size,
                               unsigned long* written) {
            const bool ok =
                ::WriteFile(handle, bytes, std::min(size, chunk), written, nullptr) != 0;
            ::Sleep(1);
            return ok;
        };
    }
    if (flushMs > 0) {
        policy.sync = [flushMs](void* handle) {
            ::Sleep(flushMs);
            return ::FlushFileBuffers(handle) != 0;
        };
    }
    try {
        for (long i = 0; i < count; ++i) {
            quorvel::appendResult(file, who + " " + std::to_string(i), policy);
        }
    } catch (const quorvel::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
