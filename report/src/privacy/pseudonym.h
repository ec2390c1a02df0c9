// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Names replaced by keyed hashes, so that research data can leave the school without them. The
// same key gives the same pseudonym for the same name in every run; without the key the names
// cannot be recovered or checked against a guess.

#include <string>
#include <string_view>
#include <variant>

namespace quorvel::report {

class Pseudonymiser {
public:
    static constexpr std::size_t minimumKeyBytes = 16;
    static constexpr std::size_t maximumKeyBytes = 4096;
    static constexpr std::size_t pseudonymHexDigits = 12;

    // The key is the file's bytes without a final line end. A missing, unreadable, empty, too
    // short or too long key file gives a message; messages name the file, never its contents.
    [[nodiscard]] static std::variant<Pseudonymiser, std::string>
    fromKeyFile(const std::string& path);
    [[nodiscard]] static std::variant<Pseudonymiser, std::string> fromKey(std::string key);

    Pseudonymiser(Pseudonymiser&& other) noexcept;
    Pseudonymiser& operator=(Pseudonymiser&& other) noexcept;
    Pseudonymiser(const Pseudonymiser&) = delete;
    Pseudonymiser& operator=(const Pseudonymiser&) = delete;
    ~Pseudonymiser();

    // "P-" and the first 12 hexadecimal digits of HMAC-SHA-256(key, name), name in UTF-8.
    [[nodiscard]] std::string operator()(std::string_view name) const;

private:
    explicit Pseudonymiser(std::string key) : key_(std::move(key)) {}
    void wipe() noexcept;

    std::string key_;
};

// The whole HMAC-SHA-256 of `message` under `key`, as 64 lower-case hexadecimal digits.
[[nodiscard]] std::string hmacSha256Hex(std::string_view key, std::string_view message);

} // namespace quorvel::report
