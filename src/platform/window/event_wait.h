// The window's own wait for its host: until the display or another descriptor
// has something to read, or to a time given to the nanosecond. SDL waits for
// events only in whole milliseconds, counted from a millisecond clock, which
// makes each pause end a millisecond or more after its deadline.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

namespace torveld::platform::window {

// How long a pump() given timeout_ms waits, when the local clock reads
// `realtime_ns` (nanoseconds since the epoch). The show's waits end on a
// hundredth of a second of that clock, and a timeout in whole milliseconds
// is the time to it rounded up: so a wait whose end falls within two
// milliseconds after a hundredth ends on that hundredth instead. A caller
// that is not done by then finds time left and waits again for the rest.
std::chrono::nanoseconds wait_length(std::int64_t realtime_ns, int timeout_ms);

// The local clock as wait_length takes it.
std::int64_t realtime_ns();

// Waits until one of `descriptors` can be read (or has hung up) or `length`
// has passed, whichever comes first; a negative length waits without limit.
// A long wait first sleeps to a little before its end (platform/long_wait.h),
// so that the kernel's slack on a long timeout does not make it late.
// Returns whether a descriptor is ready. An interrupting signal ends it early,
// as a ready descriptor would.
bool wait_readable(std::span<const int> descriptors, std::chrono::nanoseconds length);

}  // namespace torveld::platform::window
