#include "platform/window/interrupt_keys.h"

#include <SDL_events.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/retry_interrupted.h"

namespace torveld::platform::window {

namespace {

constexpr char interrupt_byte = 'i';
constexpr char stop_byte = 's';

// The pipe the handler writes into. A signal handler can reach nothing but
// such a plain value, so this one piece of state lives outside any object.
volatile std::sig_atomic_t handler_fd = -1;

void on_interrupt(int /*signal*/) {
    const int saved_errno = errno;
    const int fd = handler_fd;
    if (fd >= 0) {
        // The write end does not block; when the pipe is full an interrupt is
        // already waiting and this one may be lost.
        [[maybe_unused]] const ssize_t written = ::write(fd, &interrupt_byte, 1);
    }
    errno = saved_errno;
}

}  // namespace

InterruptKeys::InterruptKeys(std::uint32_t sdl_event_type) : event_type_(sdl_event_type) {
    // The handler knows one pipe: a second instance would take it from the
    // first, whose end would then put back the wrong SIGINT handling.
    if (handler_fd >= 0) throw std::runtime_error("interrupts are already taken over");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    ::fcntl(write_fd_, F_SETFL, O_NONBLOCK);
    try {
        forwarder_ = std::thread([this] { forward_interrupts(); });
    } catch (...) {
        // No destructor runs for an object that was never made.
        ::close(read_fd_);
        ::close(write_fd_);
        throw;
    }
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
    // The stop byte may have to wait for room in the pipe: the reader empties it.
    int flags = ::fcntl(write_fd_, F_GETFL);
    ::fcntl(write_fd_, F_SETFL, flags & ~O_NONBLOCK);
    host::retry_interrupted([&] { return ::write(write_fd_, &stop_byte, 1); });
    forwarder_.join();
    ::close(read_fd_);
    ::close(write_fd_);
}

void InterruptKeys::forward_interrupts() const {
    for (;;) {
        char byte = 0;
        const ssize_t got = host::retry_interrupted([&] { return ::read(read_fd_, &byte, 1); });
        if (got <= 0 || byte == stop_byte) return;
        SDL_Event event{};
        event.type = event_type_;
        SDL_PushEvent(&event);
    }
}

}  // namespace torveld::platform::window
