#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// The one kind of failure a step raises. The message is Windows-1252 bytes, exactly as the
// window shows it (before the window adds its closing full stop).
class Error : public std::runtime_error {
public:
    explicit Error(std::string message)
        : std::runtime_error(message), message_(std::move(message)) {}
    [[nodiscard]] const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

} // namespace quorvel
