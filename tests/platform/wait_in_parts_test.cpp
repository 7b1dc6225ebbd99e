// The wait in parts that the back ends waiting by the millisecond share: each
// part's length, the deadline and the back end's own turns, on a clock that
// moves only while a part waits.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "platform/wait_in_parts.h"

namespace torveld::platform {
namespace {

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

}  // namespace
}  // namespace torveld::platform
