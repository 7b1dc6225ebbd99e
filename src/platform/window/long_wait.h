// How a wait for a deadline is split. Linux lets a long poll or select
// timeout run late by up to 0.1 % of its length (the timer slack of an
// ordinary task: 5 ms on a 5-second wait), and SDL waits for events with one.
// So a long wait first sleeps to a little before its deadline, and the short
// rest, whose slack is negligible, ends on it.
#pragma once

namespace torveld::platform::window {

// Waits shorter than this are waited whole.
inline constexpr int exact_wait_below_ms = 50;

// The first part of a wait of wait_ms whole milliseconds: ahead of the
// deadline by more than the slack a wait of that length can take.
constexpr int first_wait_ms(int wait_ms) {
    if (wait_ms < exact_wait_below_ms) return wait_ms;
    return wait_ms - (wait_ms / 500 + 1);
}

}  // namespace torveld::platform::window
