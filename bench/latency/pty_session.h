// A child process whose controlling terminal is a pseudo-terminal made for
// it: the terminal back end finds it as /dev/tty, as it finds a user's.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <thread>

namespace torveld::latency {

struct PtyChild {
    int master = -1;  // the terminal's other side: what the child writes, and where keys are typed
    pid_t pid = -1;
};

// Forks a child in a session of its own on a new columns x rows
// pseudo-terminal, which becomes its controlling terminal and its standard
// input, output and error. The child runs body (or execs from it) and exits
// with its result. Throws std::runtime_error when it cannot start.
PtyChild spawn_on_pty(int columns, int rows, const std::function<int()>& body);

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
