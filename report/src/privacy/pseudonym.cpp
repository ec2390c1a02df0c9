// SPDX-License-Identifier: GPL-3.0-or-later
#include "privacy/pseudonym.h"

#include "text/native_path.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gcrypt.h>

namespace quorvel::report {

namespace {

// Overwrites key material with zeros in a way the compiler may not leave out.
void wipeBytes(void* bytes, std::size_t size) noexcept {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(bytes);
    while (size-- > 0) {
        *p++ = 0;
    }
}

// libgcrypt must be told once that the program is ready to use it. Keys are wiped by this
// program, so the library's secure memory is not needed.
bool gcryptReady() {
    static const bool ready = [] {
        if (gcry_check_version(GCRYPT_VERSION) == nullptr) {
            return false;
        }
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return ready;
}

} // namespace

std::string hmacSha256Hex(std::string_view key, std::string_view message) {
    gcry_mac_hd_t mac = nullptr;
    if (!gcryptReady() || gcry_mac_open(&mac, GCRY_MAC_HMAC_SHA256, 0, nullptr) != 0) {
        return {};
    }
    std::array<unsigned char, 32> digest{};
    std::size_t length = digest.size();
    // An empty key is a valid HMAC key; the library wants a non-null pointer for it all the same.
    static constexpr unsigned char none = 0;
    const void* keyBytes = key.empty() ? &none : static_cast<const void*>(key.data());
    const void* data = message.empty() ? &none : static_cast<const void*>(message.data());
    const bool done = gcry_mac_setkey(mac, keyBytes, key.size()) == 0 &&
                      gcry_mac_write(mac, data, message.size()) == 0 &&
                      gcry_mac_read(mac, digest.data(), &length) == 0 && length == digest.size();
    gcry_mac_close(mac);
    if (!done) {
        return {};
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * length);
    for (std::size_t i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0F];
    }
    wipeBytes(digest.data(), digest.size());
    return out;
}

std::variant<Pseudonymiser, std::string> Pseudonymiser::fromKeyFile(const std::string& path) {
    const std::string where = "key file " + path;
    std::error_code ec;
    if (std::filesystem::is_directory(nativePath(path), ec)) {
        return where + " is a directory";
    }
    std::ifstream file(nativePath(path), std::ios::binary);
    if (!file) {
        return "cannot read " + where + ": " + std::strerror(errno);
    }
    std::string key(maximumKeyBytes + 1, '\0');
    file.read(key.data(), static_cast<std::streamsize>(key.size()));
    if (file.bad()) {
        wipeBytes(key.data(), key.size());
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
    wipeBytes(key.data() + size, key.capacity() - size);
    if (size == 0) {
        return std::string("is empty");
    }
    if (size < minimumKeyBytes) {
        wipeBytes(key.data(), size);
        return "is too short: a key needs at least " + std::to_string(minimumKeyBytes) + " bytes";
    }
    if (size > maximumKeyBytes) {
        wipeBytes(key.data(), size);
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
        wipeBytes(key_.data(), key_.size());
    }
    key_.clear();
}

std::string Pseudonymiser::operator()(std::string_view name) const {
    return "P-" + hmacSha256Hex(key_, name).substr(0, pseudonymHexDigits);
}

} // namespace quorvel::report
