// A system call made again while a signal interrupts it (EINTR), for the
// platform's POSIX file code.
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
