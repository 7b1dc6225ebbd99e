#include <algorithm>
#include <cmath>

#include "presentation/presentation.h"

namespace torveld {

namespace {

constexpr double seconds_per_day = 86'400.0;

// The wait until the next look at the clock: the time still to go, rounded up
// to whole milliseconds. A key press ends the wait at once.
int wait_ms(double remaining_s) {
    return std::max(1, static_cast<int>(std::ceil(remaining_s * 1000.0)));
}

}  // namespace

void pause_seconds(Services& sv, float duration_s) {
    sv.display.pause_begins();
    const float start_s = sv.clock.timer_seconds();
    for (;;) {
        // The difference is formed in double, without rounding to single.
        double elapsed_s = static_cast<double>(sv.clock.timer_seconds()) - static_cast<double>(start_s);
        // The clock restarts from 0 at midnight; a pause that spans it still
        // measures the time since it started.
        if (elapsed_s < 0) elapsed_s += seconds_per_day;
        if (elapsed_s >= static_cast<double>(duration_s)) break;
        if (!sv.keyboard.poll_key().empty()) break;
        sv.keyboard.wait_for_key(wait_ms(static_cast<double>(duration_s) - elapsed_s));
    }
    sv.display.pause_ends();
}

}  // namespace torveld
