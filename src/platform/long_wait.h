// How a wait for a deadline is split. Linux lets a long poll or select
// timeout run late by up to 0.1 % of its length (the timer slack of an
// ordinary task: 5 ms on a 5-second wait), and SDL waits for events with one.
// So a long wait first sleeps to a little before its deadline, and the short
// rest, whose slack is negligible, ends on it. Every display waits this way.
#pragma once

#include <chrono>

namespace torveld::platform {

// Waits shorter than this are waited whole.
inline constexpr std::chrono::milliseconds exact_wait_below{50};
inline constexpr int exact_wait_below_ms = static_cast<int>(exact_wait_below.count());

// The first part of a wait of `wait`: ahead of the deadline by more than the
// slack a wait of that length can take (a five-hundredth of it and 1 ms).
// Works in the duration's own steps, so a wait in whole milliseconds splits
// into whole milliseconds.
template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> first_wait(std::chrono::duration<Rep, Period> wait) {
    using Duration = std::chrono::duration<Rep, Period>;
    if (wait < exact_wait_below) return wait;
    return wait - (wait / 500 + std::chrono::duration_cast<Duration>(std::chrono::milliseconds(1)));
}

// The same for a wait of wait_ms whole milliseconds.
constexpr int first_wait_ms(int wait_ms) {
    return static_cast<int>(first_wait(std::chrono::milliseconds(wait_ms)).count());
}

}  // namespace torveld::platform
