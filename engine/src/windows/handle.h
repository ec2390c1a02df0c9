// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

namespace quorvel::detail {

// Owns a Windows file handle and closes it on destruction. `close()` reports the result of
// closing, for callers that must not lose an error the system reports only then.
class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() {
        if (valid()) {
            ::CloseHandle(handle_);
        }
    }

    [[nodiscard]] HANDLE get() const { return handle_; }
    [[nodiscard]] bool valid() const {
        return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr;
    }

    // Closes now; returns 0 or the Windows error code.
    DWORD close() {
        if (!valid()) {
            return 0;
        }
        const BOOL closed = ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed ? 0 : ::GetLastError();
    }

private:
    HANDLE handle_;
};

} // namespace quorvel::detail
