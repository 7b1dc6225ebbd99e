// A display closed by the user (its window) stops the show at once.
#include <gtest/gtest.h>

#include "app/run_show.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform_error.h"

namespace torveld {
namespace {

// A back end whose user closes it as soon as the show waits.
class ClosedWhileWaiting : public platform::HeadlessPlatform {
public:
    void pump(platform::KeyQueue& keys, int timeout_ms) override {
        if (timeout_ms != 0) throw platform::StopRequested{};
        HeadlessPlatform::pump(keys, timeout_ms);
    }
    void close() override {
        ++closes;
        HeadlessPlatform::close();
    }
    int closes = 0;
};

TEST(StopRequest, ClosingTheDisplayEndsTheShowWithStatus130AndGivesTheDisplayBack) {
    ClosedWhileWaiting platform;
    EXPECT_EQ(app::run_show(platform, app::Options{}), torveld::exit_status_stopped);
    EXPECT_EQ(torveld::exit_status_stopped, 130);
    EXPECT_GE(platform.closes, 1);
    // Stopped during the notice page's pause: nothing after it was drawn.
    EXPECT_EQ(platform.last_frame().cell(4, 11).code, 'I');
}

}  // namespace
}  // namespace torveld
