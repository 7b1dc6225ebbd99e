// The timed pause on the headless back end's virtual clock, and the clock.
#include <gtest/gtest.h>

#include "presentation/presentation.h"
#include "services/clock.h"
#include "test_support.h"

namespace torveld {
namespace {

using platform::HeadlessOptions;
using platform::KeyPress;
using platform::ScriptedKey;

HeadlessOptions with_keys(std::vector<ScriptedKey> keys, platform::TimeOfDay start = {12, 0, 0, 0}) {
    HeadlessOptions o;
    o.keys = std::move(keys);
    o.start_time = start;
    return o;
}

TEST(Pause, LastsItsFullDurationWithoutKeys) {
    for (const float duration : {99.0f, 3.0f, 1.0f, 0.5f}) {
        test::HeadlessRun run;
        pause_seconds(run.services, duration);
        EXPECT_EQ(run.platform.elapsed_ms(), static_cast<std::int64_t>(duration * 1000)) << duration;
    }
}

TEST(Pause, AKeyEndsItAndIsConsumed) {
    test::HeadlessRun run(with_keys({{5.0, KeyPress{'x', 0}}}));
    pause_seconds(run.services, 99);
    EXPECT_EQ(run.platform.elapsed_ms(), 5000);
    EXPECT_EQ(run.services.keyboard.poll_key(), "");
}

TEST(Pause, AnExtendedKeyEndsItLikeAnyOther) {
    test::HeadlessRun run(with_keys({{2.0, KeyPress{0, 0x3B}}}));
    pause_seconds(run.services, 3);
    EXPECT_EQ(run.platform.elapsed_ms(), 2000);
}

TEST(Pause, KeysTypedAheadEndTheNextPausesOneEach) {
    test::HeadlessRun run(with_keys({{0, {'a', 0}}, {0, {'b', 0}}, {0, {'c', 0}}}));
    for (int i = 0; i < 3; ++i) pause_seconds(run.services, 1);
    EXPECT_EQ(run.platform.elapsed_ms(), 0);
    pause_seconds(run.services, 1);
    EXPECT_EQ(run.platform.elapsed_ms(), 1000);
}

TEST(Pause, SpansMidnightAndStillLastsItsDuration) {
    test::HeadlessRun run(with_keys({}, {23, 59, 59, 50}));
    pause_seconds(run.services, 3);
    EXPECT_EQ(run.platform.elapsed_ms(), 3000);
}

// A clock that jumps two seconds at every reading, and counts the polls.
class JumpingClock : public platform::HeadlessPlatform {
public:
    platform::TimeOfDay time_of_day() override { return {12, 0, 2 * readings_++, 0}; }
    void pump(platform::KeyQueue& keys, int timeout_ms) override {
        ++pumps_;
        if (!delivered_) keys.push({'k', 0});
        delivered_ = true;
        platform::HeadlessPlatform::pump(keys, timeout_ms);
    }
    int readings_ = 0;
    int pumps_ = 0;
    bool delivered_ = false;
};

TEST(Pause, WhoseTimeIsUpReturnsWithoutPollingAndLeavesTheKey) {
    JumpingClock platform;
    Services services(platform);
    services.keyboard.wait_for_key(0);  // the key is now in the queue
    pause_seconds(services, 1);
    EXPECT_EQ(platform.readings_, 2);
    EXPECT_EQ(services.keyboard.poll_key(), "k");
}

TEST(Clock, TimerSecondsIsTheNearestSingleToTheHundredths) {
    EXPECT_EQ(seconds_since_midnight({23, 59, 59, 99}), 86399.9921875f);
    EXPECT_EQ(seconds_since_midnight({0, 0, 0, 0}), 0.0f);
    EXPECT_EQ(seconds_since_midnight({12, 0, 0, 50}), 43200.5f);
    EXPECT_EQ(seconds_since_midnight({0, 0, 0, 1}), 0.01f);
}

TEST(Keyboard, TwoPollsAfterOneKeyGiveTheKeyThenNothing) {
    test::HeadlessRun run(with_keys({{0, {'q', 0}}, {0, {0, 0x48}}, {0, {0, 0}}}));
    EXPECT_EQ(run.services.keyboard.poll_key(), "q");
    EXPECT_EQ(run.services.keyboard.poll_key(), std::string("\0\x48", 2));
    EXPECT_EQ(run.services.keyboard.poll_key(), std::string("\0\0", 2));  // Ctrl+Break
    EXPECT_EQ(run.services.keyboard.poll_key(), "");
}

}  // namespace
}  // namespace torveld
