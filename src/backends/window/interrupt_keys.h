// An interrupt (SIGINT, Ctrl+C typed in the terminal the program was started
// from) becomes a Ctrl+C key press like the one typed in the window: it ends a
// pause and never stops the show.
//
// The signal handler only writes a byte into a pipe; the window's wait watches
// the pipe's read end beside the display's events, and take() counts what came.
// Only one instance may exist at a time; a second is refused.
#pragma once

#include <csignal>

namespace torveld::platform::window {

class InterruptKeys {
public:
    // Takes over SIGINT; throws std::runtime_error when it cannot, or when
    // another InterruptKeys holds it, and then holds nothing.
    InterruptKeys();
    // Gives SIGINT back its former handling.
    ~InterruptKeys();
    InterruptKeys(const InterruptKeys&) = delete;
    InterruptKeys& operator=(const InterruptKeys&) = delete;

    // Readable while interrupts wait to be taken.
    [[nodiscard]] int descriptor() const { return read_fd_; }
    // How many interrupts came since the last call; never waits.
    int take();

private:
    int read_fd_ = -1;
    int write_fd_ = -1;
    struct sigaction previous_ {};
};

}  // namespace torveld::platform::window
