// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/items.h"

#include "quorvel/cp1252.h"
#include "quorvel/datafile.h"
#include "quorvel/error.h"
#include "unique_fd.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorvel {

std::string newTestId() {
    std::array<unsigned char, 16> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got < bytes.size()) {
        // A kernel without getrandom: the library's own non-deterministic source.
        std::random_device device;
        for (auto& byte : bytes) {
            byte = static_cast<unsigned char>(device());
        }
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    id.reserve(2 * bytes.size());
    for (const unsigned char byte : bytes) {
        id += hex[byte >> 4];
        id += hex[byte & 0x0F];
    }
    return id;
}

std::string isoUtcMilliseconds(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(when);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss time{ms - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()),
                  int(time.subseconds().count()));
    return text;
}

std::string itemField(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) {
        const char32_t ch = cp1252ToUnicode(static_cast<unsigned char>(c));
        if (ch == U'\t' || ch == U'\r' || ch == U'\n') {
            out += ' ';
        } else if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else if (ch < 0x800) {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (ch >> 12));
            out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

std::string itemRows(const ItemTest& test, std::span<const ItemAnswer> answers) {
    // The columns every row of the test shares, up to and including the code.
    const std::string shared = itemField(test.testId) + '\t' + itemField(test.finishedUtc) + '\t' +
                               itemField(test.name) + '\t' + itemField(test.list) + '\t' +
                               std::to_string(test.code) + '\t';
    std::string rows;
    rows.reserve(answers.size() * (shared.size() + 40));
    for (const auto& answer : answers) {
        rows += shared;
        rows += std::to_string(answer.position);
        rows += '\t';
        rows += std::to_string(answer.line);
        rows += '\t';
        rows += std::to_string(answer.slot);
        rows += '\t';
        rows += itemField(answer.level);
        rows += '\t';
        rows += itemField(answer.item);
        rows += '\t';
        rows += answer.yes ? "yes" : "no";
        rows += '\t';
        rows += std::to_string(answer.rtMs);
        rows += '\n';
    }
    return rows;
}

namespace {

[[noreturn]] void fail(int errorNumber) {
    throw Error(fileErrorMessage(errorNumber));
}

void lockExclusive(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            fail(EWOULDBLOCK);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

void appendItems(const std::filesystem::path& file, const ItemTest& test,
                 std::span<const ItemAnswer> answers) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return;
        }
    } else if (S_ISDIR(info.st_mode)) {
        return;
    }
    detail::UniqueFd fd(::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        fail(errno);
    }
    lockExclusive(fd.get());
    if (::fstat(fd.get(), &info) != 0) {
        fail(errno);
    }
    std::string bytes;
    if (info.st_size == 0) {
        bytes = std::string(itemsHeader) + '\n';
    }
    bytes += itemRows(test, answers);
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd.get(), rest.data(), rest.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            if (S_ISREG(info.st_mode)) {
                (void)::ftruncate(fd.get(), info.st_size);
            }
            fail(error);
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) {
        fail(errno);
    }
    if (const int error = fd.close(); error != 0) {
        fail(error);
    }
}

} // namespace quorvel
