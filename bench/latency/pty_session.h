// The measured show's terminal: a child on a pseudo-terminal of its own
// (tests/support/pty_child.h), and a reader that drains what it writes.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <thread>

#include "pty_child.h"

namespace torveld::latency {

using test::PtyChild;
using test::spawn_on_pty;

// Reads and drops everything the child writes to its terminal, on a thread
// of its own, until the terminal closes: without a reader the terminal's
// buffer fills and the child's writes block.
class PtyDrain {
public:
    explicit PtyDrain(int master);
    ~PtyDrain();
    PtyDrain(const PtyDrain&) = delete;
    PtyDrain& operator=(const PtyDrain&) = delete;

private:
    int master_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace torveld::latency
