#include "presentation/presentation.h"

namespace torveld {

void pause_seconds(Services& sv, float duration_s) {
    sv.display.pause_begins();
    const float start_s = sv.clock.timer_seconds();
    for (;;) {
        // The time test comes first on every pass: a pass that finds the time
        // used up leaves a waiting key for the next pause.
        if (seconds_between(start_s, sv.clock.timer_seconds()) >= static_cast<double>(duration_s)) break;
        if (!sv.keyboard.poll_key().empty()) break;
        // Sleep until the clock's reading can end the pause, or a key comes.
        sv.keyboard.wait_for_key(sv.clock.ms_until_elapsed(start_s, duration_s));
    }
    sv.display.pause_ends();
}

}  // namespace torveld
