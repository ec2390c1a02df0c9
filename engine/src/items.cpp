// SPDX-License-Identifier: GPL-3.0-or-later
#include "quorvel/items.h"

#include "quorvel/cp1252.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#if __has_include(<sys/random.h>)
#include <sys/random.h>
#endif

namespace quorvel {

std::string newTestId() {
    std::array<unsigned char, 16> bytes{};
    std::size_t got = 0;
#if __has_include(<sys/random.h>)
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
#endif
    if (got < bytes.size()) {
        // A kernel without getrandom, or Windows: the library's own non-deterministic source.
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
        if (ch < U' ' || ch == U'\x7F') {
            out += ' ';
        } else {
            appendUtf8(out, ch);
        }
    }
    return out;
}

// The rows below are written in the order of the record's columns.
static_assert(itemColumns.size() == 12 && itemColumns[0] == "test_id" && itemColumns[4] == "code" &&
                  itemColumns[11] == "rt_ms",
              "itemRows() writes the columns of item_columns.txt in their order");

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

Appended appendItems(const std::filesystem::path& file, const ItemTest& test,
                     std::span<const ItemAnswer> answers, const AppendPolicy& policy) {
    return appendItems(
        file, [&test] { return test; }, answers, policy);
}

Appended appendItems(const std::filesystem::path& file, const std::function<ItemTest()>& test,
                     std::span<const ItemAnswer> answers, const AppendPolicy& policy) {
    // Most folders keep no item record: nothing is built until the file is there.
    static const std::string header = std::string(itemsHeader) + '\n';
    return appendBuiltRecord(
        file, header, [&] { return itemRows(test(), answers); }, policy);
}

} // namespace quorvel
