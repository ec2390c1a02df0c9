// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/recognise.h"

#include "input/result_line.h"
#include "quorvel/lines.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvel::report {

bool holdsResultLines(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::vector<char> buffer(64 * 1024);
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bool found = false;
    forEachLine(std::string_view(buffer.data(), filled),
                [&found](std::string_view line) { found = found || parseLine(line).ok(); });
    return found;
}

} // namespace quorvel::report
