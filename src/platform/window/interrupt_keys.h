// An interrupt (SIGINT, Ctrl+C typed in the terminal the program was started
// from) becomes a Ctrl+C key press like the one typed in the window: it ends a
// pause and never stops the show.
//
// The signal handler only writes a byte into a pipe; a small thread reads it
// and posts an SDL event of the given type, which wakes the window's wait.
// Only one instance may exist at a time; a second is refused.
#pragma once

#include <csignal>
#include <cstdint>
#include <thread>

namespace torveld::platform::window {

class InterruptKeys {
public:
    // Takes over SIGINT; throws std::runtime_error (or std::system_error for
    // the thread) when it cannot, or when another InterruptKeys holds it, and
    // then holds nothing.
    explicit InterruptKeys(std::uint32_t sdl_event_type);
    // Gives SIGINT back its former handling.
    ~InterruptKeys();
    InterruptKeys(const InterruptKeys&) = delete;
    InterruptKeys& operator=(const InterruptKeys&) = delete;

private:
    void forward_interrupts() const;

    std::uint32_t event_type_;
    int read_fd_ = -1;
    int write_fd_ = -1;
    struct sigaction previous_ {};
    std::thread forwarder_;
};

}  // namespace torveld::platform::window
