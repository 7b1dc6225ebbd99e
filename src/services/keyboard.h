// The keyboard: a poll that never waits, and the waits built on it.
#pragma once

#include <string>

#include "platform/key_queue.h"
#include "platform/platform.h"
#include "services/display.h"

namespace torveld {

class Keyboard {
public:
    Keyboard(platform::Platform& platform, Display& display);

    // The oldest waiting key press, taken off the queue: one byte for a key
    // that produces a character, 0 and the scan code for one that does not,
    // the empty string when no key is waiting. Never waits.
    std::string poll_key();

    // Returns when a key press is waiting or after timeout_ms, whichever comes
    // first (platform::wait_forever_ms: no limit). Takes no key off the queue.
    // The screen is presented first, so nothing is waited on unseen.
    void wait_for_key(int timeout_ms);

    // Waits duration_ms in full by the host's clock, however many keys come,
    // and drops every key press that is waiting or arrives meanwhile. A clock
    // set back or forward ends the wait.
    void wait_discarding_keys(int duration_ms);

    // Drops every key press that is waiting, including those the host has
    // reported but the queue has not yet taken.
    void discard_waiting();

private:
    platform::Platform& platform_;
    Display& display_;
    platform::KeyQueue queue_;
};

}  // namespace torveld
