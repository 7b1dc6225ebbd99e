#include "services/clock.h"

#include <algorithm>
#include <cmath>

namespace torveld {

namespace {

// The reading the clock gives at a hundredth of the day (counted on past
// midnight).
float reading_at(long hundredth) { return seconds_since_midnight(platform::time_of_day_at(hundredth)); }

}  // namespace

float seconds_since_midnight(const platform::TimeOfDay& t) {
    // The division is done in double and rounded to single precision once;
    // double holds every quotient closely enough that this is the nearest float.
    return static_cast<float>(static_cast<double>(platform::hundredths_of_day(t)) / 100.0);
}

double seconds_between(float earlier_s, float later_s) {
    constexpr double seconds_per_day = 86'400.0;
    const double s = static_cast<double>(later_s) - static_cast<double>(earlier_s);
    return s < 0 ? s + seconds_per_day : s;
}

std::int64_t us_until_elapsed(const platform::TimeOfDay& now, float start_s, float duration_s) {
    const long now_h = static_cast<long>(platform::hundredths_of_day(now));
    const auto ends_at = [&](long ahead) {
        return seconds_between(start_s, reading_at(now_h + ahead)) >= static_cast<double>(duration_s);
    };
    if (ends_at(0)) return 0;
    // Each reading is rounded to single precision (by at most 1/256 s), so the
    // first reading that ends the wait lies within a few hundredths of the
    // exact estimate: start a little before it and step up.
    const double remaining_s = static_cast<double>(duration_s) - seconds_between(start_s, reading_at(now_h));
    long ahead = std::max(1L, static_cast<long>(std::floor(remaining_s * 100.0)) - 1);
    const long last = ahead + 4;
    while (ahead < last && !ends_at(ahead)) ++ahead;
    return std::int64_t{ahead} * platform::us_per_hundredth - now.within_hundredth_us;
}

int ms_until_elapsed(const platform::TimeOfDay& now, float start_s, float duration_s) {
    constexpr std::int64_t us_per_ms = 1000;
    return static_cast<int>((us_until_elapsed(now, start_s, duration_s) + us_per_ms - 1) / us_per_ms);
}

}  // namespace torveld
