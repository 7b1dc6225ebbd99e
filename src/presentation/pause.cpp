#include "presentation/presentation.h"

namespace torveld {

// Each pass of the pause is one frame: the screen is presented, the clock is
// read once, and the host is pumped once, waiting until the reading can end
// the pause or a host event comes.
void pause_seconds(Services& sv, float duration_s) {
    sv.display.pause_begins();
    const float start_s = sv.clock.timer_seconds();
    for (;;) {
        sv.display.refresh();
        const platform::TimeOfDay now = sv.clock.time_of_day();
        // The time test comes first on every pass: a pass that finds the time
        // used up leaves a waiting key for the next pause.
        if (seconds_between(start_s, seconds_since_midnight(now)) >= static_cast<double>(duration_s)) break;
        if (!sv.keyboard.take_key().empty()) break;
        sv.keyboard.wait_for_key_us(us_until_elapsed(now, start_s, duration_s));
    }
    sv.display.pause_ends();
}

}  // namespace torveld
