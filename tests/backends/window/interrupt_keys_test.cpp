// An interrupt as a key: SIGINT counted through the pipe that the window's
// wait watches, and given back as it was.
#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

#include "backends/window/interrupt_keys.h"

namespace torveld::platform::window {
namespace {

// The timeout of 0 makes poll return at once, so this tells the state of the descriptor now and
// can't hang the test.
bool readable(int fd) {
    pollfd polled{fd, POLLIN, 0};
    return ::poll(&polled, 1, 0) == 1;
}

// raise returns only after the handler has run, so the two signals can't merge into one pending
// signal and the count is exactly 2. Taking the count must also empty the pipe, or the descriptor
// would stay readable.
TEST(InterruptKeys, EachInterruptIsCountedOnceAndWakesTheWait) {
    InterruptKeys interrupts;
    EXPECT_FALSE(readable(interrupts.descriptor()));
    EXPECT_EQ(interrupts.take(), 0);
    std::raise(SIGINT);
    std::raise(SIGINT);
    EXPECT_TRUE(readable(interrupts.descriptor()));
    EXPECT_EQ(interrupts.take(), 2);
    EXPECT_FALSE(readable(interrupts.descriptor()));
    EXPECT_EQ(interrupts.take(), 0);
}

// SIGINT starts out ignored, not at its default, so that a destructor which merely reset it to
// SIG_DFL would fail here.
TEST(InterruptKeys, SigintIsGivenBackAsItWas) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGINT, &ignore, &before), 0);
    {
        InterruptKeys interrupts;
        struct sigaction during {};
        sigaction(SIGINT, nullptr, &during);
        EXPECT_NE(during.sa_handler, SIG_IGN);
    }
    struct sigaction after {};
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
    // Puts back what the test process had, so later tests don't run with SIGINT ignored.
    sigaction(SIGINT, &before, nullptr);
}

}  // namespace
}  // namespace torveld::platform::window
