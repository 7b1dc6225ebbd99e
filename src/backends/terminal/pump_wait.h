// How long one pass of the terminal's pump waits on the terminal (ppoll, to
// the nanosecond): up to the first part of the time left (long_wait.h, so
// that a long wait is not run late by the kernel's slack), and no longer than
// a held sequence may wait for its rest. Pure arithmetic, no system call.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/long_wait.h"

namespace torveld::platform::terminal {

using PumpDuration = std::chrono::steady_clock::duration;

// The wait of a pass that may wait; nullopt waits without limit.
//   left       the time left to the pump's deadline, nullopt when it has none;
//   held_left  the time left before held bytes count as keys, nullopt when
//              none are held.
// A time already past waits nothing.
[[nodiscard]] constexpr std::optional<PumpDuration> pump_pass_wait(std::optional<PumpDuration> left,
                                                                   std::optional<PumpDuration> held_left) {
    std::optional<PumpDuration> wait;
    if (left) wait = first_wait(std::max(*left, PumpDuration::zero()));
    if (held_left) {
        const PumpDuration held = std::max(*held_left, PumpDuration::zero());
        wait = wait ? std::min(*wait, held) : held;
    }
    return wait;
}

}  // namespace torveld::platform::terminal
