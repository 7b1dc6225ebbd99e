// The timed pause on the headless back end's virtual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "presentation/presentation.h"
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

// The clock reads hundredths; a pause that starts part-way into one ends at
// the boundary that brings its last reading, not a full duration after it
// started: the wait is measured from the boundary, not from the call.
TEST(Pause, EndsOnTheBoundaryOfItsLastReading) {
    struct Case {
        int into_hundredth_ms;
        float duration_s;
    };
    for (const Case c : {Case{1, 0.5f}, Case{5, 1.0f}, Case{9, 3.0f}, Case{9, 0.5f}}) {
        test::HeadlessRun run;
        platform::KeyQueue unused;
        run.platform.pump(unused, c.into_hundredth_ms);
        pause_seconds(run.services, c.duration_s);
        EXPECT_EQ(run.platform.elapsed_ms(), std::llround(c.duration_s * 1000)) << c.into_hundredth_ms << " ms into it";
    }
}

// Near midnight single precision steps by 1/128 s: from 23:59:00.09 the
// reading at .19 is only 0.09375 s on, so a 0.1 s pause ends with the reading
// at .20, on that boundary.
TEST(Pause, EndsAtTheFirstReadingThatIsFarEnoughInSinglePrecision) {
    test::HeadlessRun run(with_keys({}, {23, 59, 0, 9}));
    pause_seconds(run.services, 0.1f);
    EXPECT_EQ(run.platform.elapsed_ms(), 110);
}

// A back end that cannot tell how far into the hundredth it is still ends
// each pause no earlier than its last reading.
class WithoutSubHundredths : public platform::HeadlessPlatform {
public:
    platform::TimeOfDay time_of_day() override {
        platform::TimeOfDay t = platform::HeadlessPlatform::time_of_day();
        t.within_hundredth_us = 0;
        return t;
    }
};

TEST(Pause, EndsNoEarlierWhenTheBackEndCannotTellTheSubHundredth) {
    WithoutSubHundredths platform;
    Services services(platform);
    platform::KeyQueue unused;
    platform.pump(unused, 7);
    pause_seconds(services, 1);
    EXPECT_GE(platform.elapsed_ms(), 1000);
    EXPECT_LE(platform.elapsed_ms(), 1010);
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

// The headless back end, counting what a pause asks of it.
class CountingPlatform : public platform::HeadlessPlatform {
public:
    using platform::HeadlessPlatform::HeadlessPlatform;
    platform::TimeOfDay time_of_day() override {
        ++readings_;
        return platform::HeadlessPlatform::time_of_day();
    }
    void pump(platform::KeyQueue& keys, int timeout_ms) override {
        ++pumps_;
        platform::HeadlessPlatform::pump(keys, timeout_ms);
    }
    int readings_ = 0;
    int pumps_ = 0;
};

TEST(Pause, EachPassIsOneFrameThatPumpsOnceAndReadsTheClockOnce) {
    struct Case {
        const char* what;
        std::vector<ScriptedKey> keys;
        int pumps;
        int readings;  // the start's reading and one for each pass
    };
    const Case cases[] = {
        {"no key: one waiting pump to the end", {}, 1, 3},
        {"a key half-way: the pump that brings it, then the pass that takes it", {{0.5, {'k', 0}}}, 1, 3},
        {"a key already waiting: the pump that brings it at once", {{0, {'k', 0}}}, 1, 3},
    };
    for (const Case& c : cases) {
        CountingPlatform platform(with_keys(c.keys));
        Services services(platform);
        services.screen.set_screen_mode(0);
        pause_seconds(services, 1);
        EXPECT_EQ(platform.pumps_, c.pumps) << c.what;
        EXPECT_EQ(platform.readings_, c.readings) << c.what;
        EXPECT_EQ(platform.presents(), 1) << c.what;
    }
}

// A clock to the microsecond that moves by exactly the waits asked of it,
// and keeps them.
class MicrosecondClock : public platform::HeadlessPlatform {
public:
    explicit MicrosecondClock(std::int64_t start_us) : now_us_(start_us) {}
    platform::TimeOfDay time_of_day() override { return platform::time_of_day_at_us(now_us_); }
    void pump(platform::KeyQueue&, int timeout_ms) override { now_us_ += std::int64_t{timeout_ms} * 1000; }
    void pump_us(platform::KeyQueue&, std::int64_t timeout_us) override {
        waits_us_.push_back(timeout_us);
        now_us_ += timeout_us;
    }
    std::int64_t now_us_;
    std::vector<std::int64_t> waits_us_;
};

// The wait is asked for in microseconds, to the hundredth boundary that
// ends the pause: not rounded up to a whole millisecond.
TEST(Pause, WaitsToTheMicrosecondOfItsLastBoundary) {
    struct Case {
        std::int64_t into_hundredth_us;
        float duration_s;
        std::int64_t wait_us;
    };
    for (const Case c : {Case{2500, 1.0f, 997'500}, Case{9'999, 0.5f, 490'001}, Case{1, 3.0f, 2'999'999}}) {
        const std::int64_t start_us = platform::us_of_day({12, 0, 0, 0}) + c.into_hundredth_us;
        MicrosecondClock platform(start_us);
        Services services(platform);
        pause_seconds(services, c.duration_s);
        EXPECT_EQ(platform.waits_us_, std::vector<std::int64_t>{c.wait_us}) << c.into_hundredth_us << " us into it";
        EXPECT_EQ(platform.now_us_, start_us + c.wait_us);
    }
}

}  // namespace
}  // namespace torveld
