// SPDX-License-Identifier: GPL-3.0-or-later
#include "privacy/pseudonym.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace quorvel::report {

std::string hmacSha256Hex(std::string_view key, std::string_view message) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // An empty key is a valid HMAC key; OpenSSL wants a non-null pointer for it all the same.
    static constexpr unsigned char none = 0;
    const void* keyBytes = key.empty() ? &none : static_cast<const void*>(key.data());
    const unsigned char* data =
        message.empty() ? &none : reinterpret_cast<const unsigned char*>(message.data());
    if (HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()), data, message.size(),
             digest.data(), &length) == nullptr) {
        return {};
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0F];
    }
    OPENSSL_cleanse(digest.data(), digest.size());
    return out;
}

std::variant<Pseudonymiser, std::string> Pseudonymiser::fromKeyFile(const std::string& path) {
    const std::string where = "key file " + path;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return where + " is a directory";
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "cannot read " + where + ": " + std::strerror(errno);
    }
    std::string key(maximumKeyBytes + 1, '\0');
    file.read(key.data(), static_cast<std::streamsize>(key.size()));
    if (file.bad()) {
        OPENSSL_cleanse(key.data(), key.size());
        return "cannot read " + where + ": read error";
    }
    key.resize(static_cast<std::size_t>(file.gcount()));
    auto made = fromKey(std::move(key));
    if (auto* problem = std::get_if<std::string>(&made)) {
        *problem = where + " " + *problem;
    }
    return made;
}

std::variant<Pseudonymiser, std::string> Pseudonymiser::fromKey(std::string key) {
    // A key typed into a text file usually ends with a line end, which is not part of it.
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) {
        key.pop_back();
    }
    const std::size_t size = key.size();
    OPENSSL_cleanse(key.data() + size, key.capacity() - size);
    if (size == 0) {
        return std::string("is empty");
    }
    if (size < minimumKeyBytes) {
        OPENSSL_cleanse(key.data(), size);
        return "is too short: a key needs at least " + std::to_string(minimumKeyBytes) + " bytes";
    }
    if (size > maximumKeyBytes) {
        OPENSSL_cleanse(key.data(), size);
        return "is too long: a key may hold at most " + std::to_string(maximumKeyBytes) + " bytes";
    }
    return Pseudonymiser(std::move(key));
}

Pseudonymiser::Pseudonymiser(Pseudonymiser&& other) noexcept : key_(std::move(other.key_)) {
    other.wipe();
}

Pseudonymiser& Pseudonymiser::operator=(Pseudonymiser&& other) noexcept {
    if (this != &other) {
        wipe();
        key_ = std::move(other.key_);
        other.wipe();
    }
    return *this;
}

Pseudonymiser::~Pseudonymiser() {
    wipe();
}

void Pseudonymiser::wipe() noexcept {
    if (!key_.empty()) {
        OPENSSL_cleanse(key_.data(), key_.size());
    }
    key_.clear();
}

std::string Pseudonymiser::operator()(std::string_view name) const {
    return "P-" + hmacSha256Hex(key_, name).substr(0, pseudonymHexDigits);
}

} // namespace quorvel::report
