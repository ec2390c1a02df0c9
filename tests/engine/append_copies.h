// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the shared append tests (append_test.cpp) need of each system: its error numbers, media
// that fail in a given way, and other copies of the program appending at the same time. Each
// system's datafile_test.cpp gives them.

#include "quorvel/datafile.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::testing {

// The system's error numbers for the ways a medium fails.
struct SystemErrors {
    int diskFull;
    int quotaUsedUp;
    int shareGone;   // the network share or server of an open file went away
    int deviceError; // the medium reported an error
    int cannotSync;  // a file system that cannot synchronise
    int lockHeld;    // the lock stayed taken longer than the patience
};
extern const SystemErrors systemErrors;

// The system's write call, stopping with `error` once `bytes` bytes have been written.
AppendPolicy writeStopsShort(std::size_t bytes, int error);

// The system's synchronisation, failing with `error`.
AppendPolicy syncFails(int error);

// Another copy of the program finishing tests: it appends the result lines "WHO 0" to
// "WHO COUNT-1", the system taking at most `chunk` bytes a write (0: all) and pausing after
// each, each synchronisation taking `syncMs` longer, the lock waited for at most `patienceMs`.
struct Copy {
    std::string who;
    int count = 1;
    std::size_t chunk = 0;
    int syncMs = 0;
    int patienceMs = 60000;
};

// Runs the copies at once, each a process of its own, and waits for them; returns what failed,
// or an empty text when all succeeded.
std::string runCopies(const std::filesystem::path& file, const std::vector<Copy>& copies);

} // namespace quorvel::testing
