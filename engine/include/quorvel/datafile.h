#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel {

inline constexpr std::string_view dataFileName = "quorvel_dat.txt";

// Appends `line` and CR LF to an existing data file in one write, under an exclusive lock, and
// flushes it to disk before closing. Does nothing when no such file exists (a directory of that
// name counts as none). Raises Error with the message for the failure.
void appendResult(const std::filesystem::path& file, std::string_view line);

// The message for a failed open, write, flush or close with the system's error number.
[[nodiscard]] std::string fileErrorMessage(int errorNumber);

} // namespace quorvel
