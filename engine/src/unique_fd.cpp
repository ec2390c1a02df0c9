// SPDX-License-Identifier: GPL-3.0-or-later
#include "unique_fd.h"

#include <cerrno>

namespace quorvel::detail {

int UniqueFd::close() {
    if (fd_ < 0) {
        return 0;
    }
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

} // namespace quorvel::detail
