// The window's own wait on descriptors, which ends when one can be read.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>

#include "backends/window/event_wait.h"

namespace torveld::platform::window {
namespace {

using std::chrono::nanoseconds;

constexpr std::int64_t ms = 1'000'000;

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
