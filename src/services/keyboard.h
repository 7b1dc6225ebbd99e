// The keyboard: takes key presses from the host into the queue and off it.
// It never presents the screen; the caller's wait is the frame boundary.
#pragma once

#include <cstdint>
#include <string>

#include "platform/key_queue.h"
#include "platform/platform.h"

namespace torveld {

class Keyboard {
public:
    explicit Keyboard(platform::Platform& platform);

    // The oldest key press already on the queue, taken off it: one byte for a
    // key that produces a character, 0 and the scan code for one that does
    // not, the empty string when none is waiting. Asks nothing of the host.
    std::string take_key();

    // take_key(), after first taking the host's waiting events without
    // waiting when the queue is empty. Never waits.
    std::string poll_key();

    // Returns when a key press is waiting or after timeout_ms, whichever comes
    // first (platform::wait_forever_ms: no limit; any other host event may end
    // it early). Pumps the host once, and not at all when a key is already on
    // the queue. Takes no key off the queue.
    void wait_for_key(int timeout_ms);

    // wait_for_key() to the microsecond (platform::wait_forever_us: no limit).
    void wait_for_key_us(std::int64_t timeout_us);

    // Waits duration_ms in full by the host's clock, however many keys come,
    // and drops every key press that is waiting or arrives meanwhile. A clock
    // set back or forward ends the wait.
    void wait_discarding_keys(int duration_ms);

    // Drops every key press that is waiting, including those the host has
    // reported but the queue has not yet taken.
    void discard_waiting();

private:
    platform::Platform& platform_;
    platform::KeyQueue queue_;
};

}  // namespace torveld
