// The time bases the harness measures with, and the rule that says when a
// pause without a key is due to end.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace torveld::latency {

using platform::hundredths_per_day;
using platform::us_per_day;
using platform::us_per_hundredth;

// CLOCK_MONOTONIC in nanoseconds: the same count in every process, so a time
// taken in one process can be compared with one taken in another.
std::int64_t monotonic_ns();

// CPU time used by the whole process so far, in nanoseconds.
std::int64_t process_cpu_ns();

// The hundredth at which a pause that took its start reading at start_hundredth
// ends when no key is pressed: the first later reading whose value, less the
// start reading's, both in single precision and the difference formed in
// double, reaches the duration. The readings change at hundredth boundaries,
// so that hundredth's first instant is the pause's deadline. -1 for a
// duration that no reading reaches (a day or more).
std::int64_t ending_hundredth(std::int64_t start_hundredth, float duration_s);

// a - b on a clock that restarts every day, in (-day/2, day/2].
std::int64_t day_difference_us(std::int64_t a_us, std::int64_t b_us);

}  // namespace torveld::latency
