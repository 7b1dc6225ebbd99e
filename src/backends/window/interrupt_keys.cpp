#include "backends/window/interrupt_keys.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/retry_interrupted.h"

namespace torveld::platform::window {

namespace {

constexpr char interrupt_byte = 'i';

// The pipe the handler writes into. A signal handler can reach nothing but
// such a plain value, so this one piece of state lives outside any object.
volatile std::sig_atomic_t handler_fd = -1;

void on_interrupt(int /*signal*/) {
    const int saved_errno = errno;
    const int fd = handler_fd;
    if (fd >= 0) {
        // The write end does not block; when the pipe is full, interrupts are
        // already waiting and this one may be lost.
        [[maybe_unused]] const ssize_t written = ::write(fd, &interrupt_byte, 1);
    }
    errno = saved_errno;
}

}  // namespace

InterruptKeys::InterruptKeys() {
    // The handler knows one pipe: a second instance would take it from the
    // first, whose end would then put back the wrong SIGINT handling.
    if (handler_fd >= 0) throw std::runtime_error("interrupts are already taken over");
    int fds[2];
    // Neither end blocks: the handler must never wait, and take() only
    // empties what is there.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    handler_fd = write_fd_;

    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previous_);
}

InterruptKeys::~InterruptKeys() {
    sigaction(SIGINT, &previous_, nullptr);
    handler_fd = -1;
    ::close(read_fd_);
    ::close(write_fd_);
}

int InterruptKeys::take() {
    int count = 0;
    std::array<char, 64> bytes{};
    for (;;) {
        const ssize_t got = host::retry_interrupted([&] { return ::read(read_fd_, bytes.data(), bytes.size()); });
        if (got <= 0) return count;
        count += static_cast<int>(got);
    }
}

}  // namespace torveld::platform::window
