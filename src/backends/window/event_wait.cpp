#include "backends/window/event_wait.h"

#include <poll.h>
#include <time.h>

#include <array>
#include <cerrno>

#include "platform/long_wait.h"

namespace torveld::platform::window {

namespace {

constexpr std::int64_t ns_per_ms = 1'000'000;
constexpr std::size_t most_descriptors = 4;
// After a failure of the wait itself, which no event ends, so that a caller
// that waits again does not spin.
constexpr timespec error_pause{0, 50 * ns_per_ms};

std::int64_t steady_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

bool wait_readable(std::span<const int> descriptors, std::chrono::nanoseconds length) {
    std::array<pollfd, most_descriptors> polled{};
    std::size_t count = 0;
    for (const int fd : descriptors) {
        if (fd >= 0 && count < polled.size()) polled[count++] = {fd, POLLIN, 0};
    }
    const bool forever = length.count() < 0;
    const std::int64_t end = steady_ns() + (forever ? 0 : length.count());
    for (;;) {
        timespec part{};
        if (!forever) {
            const std::int64_t left = end - steady_ns();
            if (left <= 0) return false;
            const std::int64_t first = first_wait(std::chrono::nanoseconds(left)).count();
            part = {static_cast<time_t>(first / 1'000'000'000), static_cast<long>(first % 1'000'000'000)};
        }
        const int ready = ::ppoll(polled.data(), count, forever ? nullptr : &part, nullptr);
        if (ready > 0) return true;
        if (ready < 0 && errno == EINTR) return true;
        if (ready < 0) {
            ::nanosleep(&error_pause, nullptr);
            return false;
        }
        // The first part of a long wait ended: the rest is waited for now.
    }
}

}  // namespace torveld::platform::window
