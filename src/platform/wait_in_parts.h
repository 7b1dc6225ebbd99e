// The wait of a pump() that has nothing to take yet, for a back end that waits
// for its host's events a millisecond at a time (the web page's timers; the
// window waits on its display's descriptor instead, event_wait.h): up to a
// deadline, split as long_wait.h says so that
// it ends on time, and cut short by the back end's own next turn (a blink),
// after which it goes on to the same deadline.
#pragma once

#include <algorithm>
#include <chrono>

#include "platform/long_wait.h"
#include "platform/platform.h"

namespace torveld::platform {

// Waits in parts until `wait_part` says the wait is over or timeout_ms has
// passed by `now` (wait_forever_ms: only the former ends it).
//   now()                 the back end's clock: any std::chrono time point;
//   ms_to_next_turn()     how long until the back end must act by itself (a
//                         blink turn), or a negative number for never;
//   wait_part(wait_ms)    waits up to wait_ms for the host (wait_forever_ms:
//                         without limit) and does what woke it; returns true
//                         when that ends the wait (a key came), false when
//                         the wait goes on (the time passed, the page was
//                         resized).
// Each part is as long as the time left (first_wait_ms of it, so that a long
// wait ends on its deadline) and no longer than the next turn.
template <class Now, class NextTurn, class WaitPart>
void wait_in_parts(int timeout_ms, Now&& now, NextTurn&& ms_to_next_turn, WaitPart&& wait_part) {
    const auto deadline = now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int wait_ms = wait_forever_ms;
        if (timeout_ms != wait_forever_ms) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now());
            if (left.count() <= 0) return;
            wait_ms = first_wait_ms(static_cast<int>(left.count()));
        }
        if (const int turn_ms = ms_to_next_turn(); turn_ms >= 0) {
            wait_ms = wait_ms < 0 ? turn_ms : std::min(wait_ms, turn_ms);
        }
        if (wait_part(wait_ms)) return;
    }
}

}  // namespace torveld::platform
