// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/recognise.h"

#include "input/item_record.h"
#include "input/result_line.h"
#include "text/native_path.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#ifdef _WIN32
#include <io.h>
#endif

namespace quorvel::report {

namespace {

// The end of each line is kept, up to this many bytes: a result line is read from the right,
// so the end of one is a result line too, with the start of its name cut off.
constexpr std::size_t tailKept = 64 * 1024;

// Tries each line as a result line, then as an item header, until one fits or 32 non-empty lines
// have failed. When feed returns false the caller must stop feeding, but finish is still needed:
// it tries a last line that has no end and returns the kind.
class Recogniser {
public:
    // False once the kind is known or enough lines were seen.
    bool feed(std::string_view bytes) {
        for (const char c : bytes) {
            if (c == '\n' || c == '\r') {
                if (!endLine()) {
                    return false;
                }
                continue;
            }
            tail_ += c;
            // Trimmed only past twice the kept size, so that the end is moved about once per 64
            // KiB and not for every byte.
            if (tail_.size() > 2 * tailKept) {
                tail_.erase(0, tail_.size() - tailKept);
            }
        }
        return true;
    }
    InputKind finish() {
        endLine();
        return kind_;
    }

private:
    bool endLine() {
        // CR LF gives an empty line between its two bytes; such lines do not count towards the
        // limit.
        if (tail_.empty()) {
            return kind_ == InputKind::other;
        }
        std::string_view line = tail_;
        if (lines_ == 0 && line.starts_with("\xEF\xBB\xBF")) {
            line.remove_prefix(3);
        }
        if (line.size() > tailKept) {
            line.remove_prefix(line.size() - tailKept);
        }
        if (parseLine(line).ok()) {
            kind_ = InputKind::dataFile;
        } else if (isItemHeader(line)) {
            kind_ = InputKind::itemRecord;
        }
        tail_.clear();
        // The count goes up only while nothing fits, and the 32nd failed line ends the search.
        return kind_ == InputKind::other && ++lines_ < linesToRecognise;
    }

    std::string tail_;
    int lines_ = 0;
    InputKind kind_ = InputKind::other;
};

} // namespace

InputKind inputKindOf(const std::string& path) {
#ifdef _WIN32
    const int fd = ::_wopen(nativePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        return InputKind::other;
    }
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        ::close(fd);
        return InputKind::other;
    }
#else
    // Without O_NONBLOCK, opening a FIFO that has no writer would block before fstat could turn it
    // down.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return InputKind::other;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return InputKind::other;
    }
#endif
    Recogniser recogniser;
    std::vector<char> buffer(64 * 1024);
    std::size_t total = 0;
    bool more = true;
    while (more && total < bytesToRecognise) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A signal came before any data was read, so the read is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // At the end of the file or on a read error, what was read so far still decides.
            break;
        }
        total += static_cast<std::size_t>(n);
        more = recogniser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    ::close(fd);
    return recogniser.finish();
}

} // namespace quorvel::report
