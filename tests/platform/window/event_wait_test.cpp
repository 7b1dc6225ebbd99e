// The window's own wait: how long a pump's timeout makes it, and the wait on
// descriptors that ends when one can be read.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/event_wait.h"

namespace torveld::platform::window {
namespace {

using std::chrono::nanoseconds;

constexpr std::int64_t ms = 1'000'000;
// A time of the local clock on a hundredth of a second.
constexpr std::int64_t on_hundredth = 1'766'000'000'000'000'000;

struct LengthCase {
    std::string name;
    std::int64_t now_ns;
    int timeout_ms;
    std::int64_t expected_ns;
};

TEST(WaitLength, EndsOnTheHundredthThatARoundedUpTimeoutStandsFor) {
    const std::vector<LengthCase> cases{
        // The show asked for 3.25 ms to a hundredth, rounded up to 4 ms.
        {"rounded up past a hundredth", on_hundredth - 3'250'000, 4, 3'250'000},
        {"ending on the hundredth itself", on_hundredth - 4 * ms, 4, 4 * ms},
        {"the caller read the clock a little earlier", on_hundredth - 5 * ms + 300'000, 6, 4'700'000},
        {"a long wait", on_hundredth - 999'100'000, 1000, 999'100'000},
        // Not within two milliseconds after a hundredth: waited whole.
        {"ending before a hundredth", on_hundredth - 7 * ms, 5, 5 * ms},
        {"ending well after one", on_hundredth - 3 * ms, 6, 6 * ms},
        {"no wait", on_hundredth - 100, 0, 0},
        {"without limit", on_hundredth, -1, -1},
    };
    for (const LengthCase& c : cases) {
        EXPECT_EQ(wait_length(c.now_ns, c.timeout_ms).count(), c.expected_ns) << c.name;
    }
}

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(fds.data(), O_CLOEXEC), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    std::array<int, 2> fds{-1, -1};
};

TEST(WaitReadable, EndsWhenADescriptorCanBeRead) {
    Pipe quiet;
    Pipe talking;
    const std::array<int, 3> descriptors{quiet.fds[0], -1, talking.fds[0]};
    ASSERT_EQ(::write(talking.fds[1], "x", 1), 1);
    EXPECT_TRUE(wait_readable(descriptors, nanoseconds(-1)));
    // Written while it waits without limit.
    char byte = 0;
    ASSERT_EQ(::read(talking.fds[0], &byte, 1), 1);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        [[maybe_unused]] const ssize_t written = ::write(quiet.fds[1], "y", 1);
    });
    EXPECT_TRUE(wait_readable(descriptors, nanoseconds(-1)));
    writer.join();
}

TEST(WaitReadable, WithNothingToReadItWaitsItsLength) {
    Pipe quiet;
    const std::array<int, 1> descriptors{quiet.fds[0]};
    for (const std::int64_t length : {std::int64_t{0}, 3 * ms, 60 * ms}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(wait_readable(descriptors, nanoseconds(length)));
        // Never early; how late is the latency harness's to tell.
        EXPECT_GE((std::chrono::steady_clock::now() - start).count(), length);
    }
    // With no descriptor at all, a plain sleep.
    EXPECT_FALSE(wait_readable({}, nanoseconds(ms)));
}

}  // namespace
}  // namespace torveld::platform::window
