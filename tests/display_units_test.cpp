// What every display shares: the blink clock, the split of a long wait and
// the wait in parts, and how an opening that fails gives back what it took.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "pc/vga/blink_clock.h"
#include "platform/long_wait.h"
#include "platform/open_or_give_back.h"
#include "platform/wait_in_parts.h"

namespace torveld {

using namespace vga;
using namespace platform;

namespace {

TEST(BlinkClock, SixteenFramesShownSixteenHiddenAtSeventyHertz) {
    // A phase lasts 16000 / 70 = 228.57 ms.
    EXPECT_TRUE(blink_visible(0));
    EXPECT_TRUE(blink_visible(228));
    EXPECT_FALSE(blink_visible(229));
    EXPECT_FALSE(blink_visible(457));
    EXPECT_TRUE(blink_visible(458));
    EXPECT_EQ(blink_phase(16'000), 70u);  // 70 phases in 16 seconds: 2.19 blinks a second
    EXPECT_EQ(ms_to_next_blink(0), 229u);
    EXPECT_EQ(ms_to_next_blink(228), 1u);
    EXPECT_EQ(ms_to_next_blink(229), 229u);  // the next turn is at 458 ms
    for (std::uint64_t ms = 0; ms < 5'000; ms += 37) {
        const std::uint64_t turn = ms + ms_to_next_blink(ms);
        EXPECT_EQ(blink_phase(turn), blink_phase(ms) + 1) << ms;
        EXPECT_EQ(blink_phase(turn - 1), blink_phase(ms)) << ms;
    }
}

TEST(LongWait, TheFirstPartEndsAheadOfTheSlackAndLeavesAShortRest) {
    EXPECT_EQ(first_wait_ms(0), 0);
    EXPECT_EQ(first_wait_ms(49), 49);
    EXPECT_EQ(first_wait_ms(5'000), 4'989);
    for (int wait_ms = exact_wait_below_ms; wait_ms <= 600'000; wait_ms += 7) {
        const int rest_ms = wait_ms - first_wait_ms(wait_ms);
        // The slack is at most a thousandth of the first part.
        ASSERT_GT(rest_ms * 1000, first_wait_ms(wait_ms)) << wait_ms;
        ASSERT_LE(rest_ms, wait_ms / 500 + 1) << wait_ms;
    }
}

TEST(LongWait, AWaitInNanosecondsSplitsTheSameWay) {
    using std::chrono::milliseconds;
    using std::chrono::nanoseconds;
    EXPECT_EQ(first_wait(nanoseconds(49'999'999)), nanoseconds(49'999'999));
    EXPECT_EQ(first_wait(nanoseconds(milliseconds(5'000))), nanoseconds(milliseconds(4'989)));
    EXPECT_EQ(first_wait(nanoseconds(5'000'000'001)), nanoseconds(4'989'000'001));
}

// One part of a wait as the host does it: how long the clock moves while it
// waits, and whether what woke it ends the wait.
struct HostPart {
    int advance_ms;
    bool ends_wait;
};

struct WaitCase {
    const char* what;
    int timeout_ms;
    int turn_every_ms;            // the back end's own turns (blinks), 0: none
    std::vector<HostPart> host;   // the parts as they go; past the end: each waits its whole length
    std::vector<int> expected;    // the length asked of each part
    int expected_end_ms;          // where the clock is when the wait returns
};

// Runs wait_in_parts on a clock that moves only while a part waits.
std::vector<int> parts_of(const WaitCase& c, int& end_ms) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point now{};
    const auto elapsed_ms = [&] { return static_cast<int>((now - Clock::time_point{}) / std::chrono::milliseconds(1)); };
    std::vector<int> asked;
    wait_in_parts(
        c.timeout_ms, [&] { return now; },
        [&] { return c.turn_every_ms > 0 ? c.turn_every_ms - elapsed_ms() % c.turn_every_ms : -1; },
        [&](int wait_ms) {
            asked.push_back(wait_ms);
            const std::size_t part = asked.size() - 1;
            const HostPart host = part < c.host.size() ? c.host[part] : HostPart{wait_ms, false};
            now += std::chrono::milliseconds(host.advance_ms);
            // A test that went wrong would wait for ever.
            return host.ends_wait || asked.size() > 100;
        });
    end_ms = elapsed_ms();
    return asked;
}

TEST(WaitInParts, EndsOnItsDeadlineOrWhenTheHostSaysSoAndWakesForEachTurn) {
    const WaitCase cases[] = {
        {"a long wait: most of it, then the short rest", 5'000, 0, {}, {4'989, 11}, 5'000},
        {"a wait just long enough to split", 60, 0, {}, {59, 1}, 60},
        {"a short wait is waited whole", 30, 0, {}, {30}, 30},
        {"an event ends it at once", 5'000, 0, {{700, true}}, {4'989}, 700},
        {"blink turns cut it into parts; the last part is what is left", 500, 229, {}, {229, 229, 42}, 500},
        {"a host that wakes early (a resize) is waited for again, to the same deadline", 200, 0,
         {{10, false}}, {199, 189, 1}, 200},
        {"a host that wakes late ends it: no time left", 100, 0, {{130, false}}, {99}, 130},
        {"without limit: one part without limit, until an event", wait_forever_ms, 0,
         {{50, false}, {20, true}}, {wait_forever_ms, wait_forever_ms}, 70},
        {"without limit, with turns: a part to each turn", wait_forever_ms, 100,
         {{100, false}, {100, false}, {30, true}}, {100, 100, 100}, 230},
    };
    for (const WaitCase& c : cases) {
        int end_ms = 0;
        EXPECT_EQ(parts_of(c, end_ms), c.expected) << c.what;
        EXPECT_EQ(end_ms, c.expected_end_ms) << c.what;
    }
}

TEST(OpenOrGiveBack, AFailedOpeningGivesBackOnceAndThrowsOnlyPlatformErrorOrBadAlloc) {
    struct Case {
        const char* what;
        std::function<void()> failure;
        const char* expected_message;  // of the PlatformError; nullptr: std::bad_alloc
    };
    const Case cases[] = {
        {"the back end's own refusal, as it was", [] { throw PlatformError("no display server"); },
         "no display server"},
        {"a library's failure, in the back end's words", [] { throw std::runtime_error("pipe: Too many open files"); },
         "cannot open a window: pipe: Too many open files"},
        {"a thread that cannot start",
         [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
         "cannot open a window: Resource temporarily unavailable"},
        {"something that is no exception class", [] { throw 42; }, "cannot open a window: an unknown failure"},
        {"memory that runs out, as it was", [] { throw std::bad_alloc(); }, nullptr},
    };
    for (const Case& c : cases) {
        int given_back = 0;
        const auto open = [&] { open_or_give_back("cannot open a window", c.failure, [&] { ++given_back; }); };
        if (c.expected_message == nullptr) {
            EXPECT_THROW(open(), std::bad_alloc) << c.what;
        } else {
            try {
                open();
                ADD_FAILURE() << c.what << ": nothing thrown";
            } catch (const PlatformError& e) {
                EXPECT_STREQ(e.what(), c.expected_message) << c.what;
            }
        }
        EXPECT_EQ(given_back, 1) << c.what;
    }
    int given_back = 0;
    bool opened = false;
    open_or_give_back("cannot open a window", [&] { opened = true; }, [&] { ++given_back; });
    EXPECT_TRUE(opened);
    EXPECT_EQ(given_back, 0) << "an opening that succeeds keeps what it took";
}

}  // namespace
}  // namespace torveld
