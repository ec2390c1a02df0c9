// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a word file on Windows: the same as on other systems (wordfile.h), with the system's
// share modes in place of the shared lock.
#include "handle.h"
#include "quorvel/error.h"
#include "quorvel/wordfile.h"

#include <algorithm>
#include <utility>
#include <windows.h>

namespace quorvel {

LineStore loadWordFile(const std::filesystem::path& file, std::string_view shownPath) {
    const auto cannotOpen = [&] { return Error("Cannot open file " + std::string(shownPath)); };

    // Others may read the file meanwhile, but nobody may write it: a file that another program
    // has open for writing cannot be opened, and it cannot be opened for writing while we read.
    // A folder cannot be opened this way at all.
    const detail::UniqueHandle handle(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                    nullptr));
    if (!handle.valid()) {
        throw cannotOpen();
    }
    // A pipe or device could make the load wait for ever.
    if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
        throw cannotOpen();
    }
    LARGE_INTEGER size{};
    const std::size_t limit = wordStoreCapacity + 1;
    std::string text;
    if (::GetFileSizeEx(handle.get(), &size) && size.QuadPart >= 0) {
        text.reserve(std::min(static_cast<std::size_t>(size.QuadPart) + 1, limit));
    }
    char chunk[65536];
    while (text.size() < limit) {
        const DWORD want = static_cast<DWORD>(std::min(sizeof chunk, limit - text.size()));
        DWORD got = 0;
        if (!::ReadFile(handle.get(), chunk, want, &got, nullptr)) {
            throw cannotOpen();
        }
        if (got == 0) {
            break;
        }
        text.append(chunk, got);
    }
    if (text.size() > wordStoreCapacity) {
        throw Error("Text exceeds memo capacity");
    }
    return LineStore::fromText(std::move(text));
}

} // namespace quorvel
