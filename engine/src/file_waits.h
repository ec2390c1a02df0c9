// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system-level pieces of an append that wait or that keep a signal from ending the
// program; datafile.cpp puts them together.

#include <chrono>
#include <csignal>
#include <functional>

namespace quorvel::detail {

// Raises Error with fileErrorMessage() of `errorNumber`.
[[noreturn]] void failWith(int errorNumber);

// While alive, going past the file-size limit and writing to a pipe whose reader has gone are
// failed calls (EFBIG, EPIPE) instead of signals that end the program: SIGXFSZ and SIGPIPE are
// ignored.
class SignalsIgnored {
public:
    SignalsIgnored();
    SignalsIgnored(const SignalsIgnored&) = delete;
    SignalsIgnored& operator=(const SignalsIgnored&) = delete;
    ~SignalsIgnored();

private:
    struct sigaction oldXfsz_ {};
    struct sigaction oldPipe_ {};
};

// Takes the exclusive lock, waiting in turn for the writers before us for at most `patience`,
// after which it raises I/O error 11. With `whileWaiting`, the lock is tried again every few
// milliseconds and `whileWaiting` runs between the tries. False when the file system has no
// locks: the bytes are then appended unlocked, and O_APPEND still keeps a single write whole.
bool lockExclusive(int fd, std::chrono::milliseconds patience,
                   const std::function<void()>& whileWaiting = {});

// Waits until a pipe, socket or device takes bytes again; false after `patience`.
bool waitWritable(int fd, std::chrono::milliseconds patience);

} // namespace quorvel::detail
