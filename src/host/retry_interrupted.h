// A system call made again while a signal interrupts it (EINTR): for any call
// that fails with -1 (or another negative result) and errno. Not for close(),
// whose descriptor is gone on Linux even when it fails with EINTR; not for a
// call that returns its error number (clock_nanosleep); and not for a wait to
// a deadline, which must work out the time left before it waits again.
#pragma once

#include <cerrno>

namespace torveld::host {

// Calls `call` until its result is not a failure with EINTR, and returns that
// result (errno as the last call left it).
template <typename F>
auto retry_interrupted(F call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

}  // namespace torveld::host
