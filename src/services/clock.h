// The time of day.
#pragma once

#include "platform/platform.h"

namespace torveld {

// Seconds since midnight in single precision, from hundredths: the exact
// ((h * 60 + m) * 60 + s) * 100 + u divided by 100 and rounded once.
float seconds_since_midnight(const platform::TimeOfDay& time);

class Clock {
public:
    explicit Clock(platform::Platform& platform) : platform_(platform) {}

    // The time of day, 0 <= t < 86400; restarts from 0 at midnight.
    float timer_seconds() { return seconds_since_midnight(platform_.time_of_day()); }

private:
    platform::Platform& platform_;
};

}  // namespace torveld
