// SPDX-License-Identifier: GPL-3.0-or-later
#include "append.h"

#include "quorvel/datafile.h"

#include <string>
#include <utility>

namespace quorvel {

FileError::FileError(int errorNumber)
    : Error(fileErrorMessage(errorNumber)), errorNumber_(errorNumber) {}

namespace detail {

namespace {

// The line end a record ends with: CR LF, else LF.
std::string_view lineEndOf(std::string_view bytes) {
    return bytes.ends_with("\r\n") ? std::string_view("\r\n") : std::string_view("\n");
}

// One append: the lock, the header or line end, the write, and taking it back on failure.
class Append {
public:
    explicit Append(AppendFile& file) : file_(file) {}

    void run(std::string_view header, std::string_view bytes) {
        locked_ = file_.lock();
        std::string whole;
        if (file_.onDisk()) {
            if (const int error = file_.size(sizeBefore_); error != 0) {
                failUnlocking(error);
            }
            std::string_view before;
            if (sizeBefore_ == 0) {
                before = header;
            } else if (!endsInLineEnd()) {
                before = lineEndOf(bytes);
            }
            if (!before.empty()) {
                whole.reserve(before.size() + bytes.size());
                whole.append(before).append(bytes);
                bytes = whole;
            }
        }
        std::size_t done = 0;
        if (const int error = file_.write(bytes, done); error != 0) {
            if (file_.onDisk() && done > 0) {
                takeBack(static_cast<std::int64_t>(done));
            }
            failUnlocking(error);
        }
        unlock();
        if (file_.onDisk()) {
            synchronise(static_cast<std::int64_t>(bytes.size()));
        }
    }

private:
    // Whether the file's last byte is CR or LF; a byte that cannot be read counts as one, so
    // that nothing is added on a guess.
    [[nodiscard]] bool endsInLineEnd() const {
        const auto last = file_.byteAt(sizeBefore_ - 1);
        return !last || *last == '\n' || *last == '\r';
    }

    // Synchronises once the lock is released, so that a slow medium does not hold up other
    // writers; on failure takes back the `ours` bytes of this append.
    void synchronise(std::int64_t ours) {
        const int error = file_.sync();
        if (error == 0) {
            return;
        }
        try {
            locked_ = file_.lock();
        } catch (const Error&) {
            throw FileError(error); // the others still hold the file: leave it as it is
        }
        takeBack(ours);
        failUnlocking(error);
    }

    // Restores the size the file had before this append, if the file ends with our `ours`
    // bytes: a writer that appended after us, with or without the lock, keeps its bytes.
    void takeBack(std::int64_t ours) {
        std::int64_t now = 0;
        if (file_.size(now) != 0 || now != sizeBefore_ + ours) {
            return;
        }
        file_.truncate(sizeBefore_);
    }

    void unlock() {
        if (locked_) {
            file_.unlock();
            locked_ = false;
        }
    }

    [[noreturn]] void failUnlocking(int error) {
        unlock();
        throw FileError(error);
    }

    AppendFile& file_;
    bool locked_ = false;
    std::int64_t sizeBefore_ = 0;
};

} // namespace

void appendTo(AppendFile& file, std::string_view header, std::string_view bytes) {
    Append(file).run(header, bytes);
    if (const int error = file.close(); error != 0) {
        throw FileError(error);
    }
}

} // namespace detail

Appended appendRecord(const std::filesystem::path& file, std::string_view bytes,
                      const AppendPolicy& policy) {
    return appendRecordWithHeader(file, {}, bytes, policy);
}

Appended appendRecordWithHeader(const std::filesystem::path& file, std::string_view header,
                                std::string_view bytes, const AppendPolicy& policy) {
    const auto opened = detail::openForAppend(file, policy);
    if (!opened) {
        return Appended::noFile;
    }
    detail::appendTo(*opened, header, bytes);
    return Appended::written;
}

Appended appendBuiltRecord(const std::filesystem::path& file, std::string_view header,
                           const std::function<std::string()>& build, const AppendPolicy& policy) {
    const auto opened = detail::openForAppend(file, policy);
    if (!opened) {
        return Appended::noFile;
    }
    detail::appendTo(*opened, header, build());
    return Appended::written;
}

Appended appendResult(const std::filesystem::path& file, std::string_view line,
                      const AppendPolicy& policy) {
    std::string record(line);
    record += "\r\n";
    return appendRecord(file, record, policy);
}

} // namespace quorvel
