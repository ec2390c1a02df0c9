// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_waits.h"

#include "quorvel/datafile.h"
#include "quorvel/error.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace quorvel::detail {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

void failWith(int errorNumber) {
    throw FileError(errorNumber);
}

namespace {

void onWakeUp(int /*signal*/) {}

// Interrupts a blocking call of the calling thread once `after` has passed, and again every
// few milliseconds until destroyed (so a wake-up that comes just before the call blocks is not
// lost). It uses a realtime signal that nothing else in the program uses.
class WakeUp {
public:
    explicit WakeUp(milliseconds after) : signal_(SIGRTMIN + 4) {
        struct sigaction action {};
        action.sa_handler = onWakeUp; // without SA_RESTART, so the blocking call returns EINTR
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_, &action, &oldAction_);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal_);
        ::pthread_sigmask(SIG_UNBLOCK, &set, &oldMask_);

        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = signal_;
        event._sigev_un._tid = ::gettid();
        armed_ = ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
        if (armed_) {
            const auto first = std::max(after, milliseconds(1));
            itimerspec when{};
            when.it_value.tv_sec = static_cast<time_t>(first.count() / 1000);
            when.it_value.tv_nsec = static_cast<long>(first.count() % 1000) * 1'000'000;
            when.it_interval.tv_nsec = 5'000'000;
            armed_ = ::timer_settime(timer_, 0, &when, nullptr) == 0;
            if (!armed_) {
                ::timer_delete(timer_);
            }
        }
    }
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;
    ~WakeUp() {
        if (armed_) {
            ::timer_delete(timer_);
        }
        // Take a wake-up still pending before the previous handling returns.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal_);
        ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
        const timespec now{};
        while (::sigtimedwait(&set, nullptr, &now) > 0) {
        }
        ::sigaction(signal_, &oldAction_, nullptr);
        ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
    }

    // False when the system gave no timer; the caller then polls.
    [[nodiscard]] bool armed() const { return armed_; }

private:
    int signal_;
    struct sigaction oldAction_ {};
    sigset_t oldMask_{};
    timer_t timer_{};
    bool armed_ = false;
};

} // namespace

SignalsIgnored::SignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &oldXfsz_);
    ::sigaction(SIGPIPE, &ignore, &oldPipe_);
}

SignalsIgnored::~SignalsIgnored() {
    // An ignored signal is discarded when raised, so nothing is left to arrive later.
    ::sigaction(SIGPIPE, &oldPipe_, nullptr);
    ::sigaction(SIGXFSZ, &oldXfsz_, nullptr);
}

bool lockExclusive(int fd, milliseconds patience, const std::function<void()>& whileWaiting) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
        return false;
    }
    const auto deadline = Clock::now() + patience;
    if (whileWaiting) {
        // Looks again between the caller's turns, so that it can paint meanwhile.
        for (;;) {
            whileWaiting();
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                return true;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                return false;
            }
            const auto now = Clock::now();
            if (now >= deadline) {
                failWith(EWOULDBLOCK);
            }
            std::this_thread::sleep_for(
                std::min<Clock::duration>(milliseconds(15), deadline - now));
        }
    }
    const WakeUp wakeUp(patience);
    for (;;) {
        if (::flock(fd, wakeUp.armed() ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        if (Clock::now() >= deadline) {
            failWith(EWOULDBLOCK);
        }
        if (!wakeUp.armed()) {
            std::this_thread::sleep_for(milliseconds(10));
        }
    }
}

bool waitWritable(int fd, milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{fd, POLLOUT, 0};
        const int result = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (result > 0) {
            return true; // writable, or an error that the next write reports
        }
        if (result < 0 && errno != EINTR) {
            return false;
        }
    }
}

} // namespace quorvel::detail
