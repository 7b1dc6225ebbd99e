// The window's own wait for its host: until the display or another descriptor
// has something to read, or to a time given to the nanosecond. SDL waits for
// events only in whole milliseconds, which makes each pause end a
// millisecond or more after its deadline.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

namespace torveld::platform::window {

// Waits until one of `descriptors` can be read (or has hung up) or `length`
// has passed, whichever comes first; a negative length waits without limit.
// A long wait first sleeps to a little before its end (platform/long_wait.h),
// so that the kernel's slack on a long timeout does not make it late.
// Returns whether a descriptor is ready. An interrupting signal ends it early,
// as a ready descriptor would.
bool wait_readable(std::span<const int> descriptors, std::chrono::nanoseconds length);

}  // namespace torveld::platform::window
