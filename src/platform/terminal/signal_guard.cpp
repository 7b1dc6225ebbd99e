#include "platform/terminal/signal_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "platform/terminal/terminal_codes.h"

namespace torveld::platform::terminal {

namespace {

constexpr std::array<int, 8> ending_signals{SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// What the handlers restore from. Written only while the signals are blocked
// or not yet handled; read by the handlers.
struct RestoreRecord {
    volatile sig_atomic_t terminal_taken = 0;
    int terminal_fd = -1;
    termios saved_modes{};
    int resize_pipe[2] = {-1, -1};
    struct sigaction previous_ending[ending_signals.size()]{};
    struct sigaction previous_interrupt {};
    struct sigaction previous_broken_pipe {};
    struct sigaction previous_resize {};
    struct sigaction previous_stop {};
    bool stop_handled = false;
};

RestoreRecord record;
bool guard_armed = false;

void write_all_from_handler(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Delivers the signal at once with its default action (for a stop signal,
// this returns when the process is continued).
void raise_by_default(int signal_number) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
}

[[noreturn]] void die_by(int signal_number) {
    raise_by_default(signal_number);
    // Only a signal whose default is to go on (none of ours) gets here.
    _exit(128 + signal_number);
}

extern "C" void on_ending_signal(int signal_number) {
    if (record.terminal_taken != 0) {
        record.terminal_taken = 0;
        write_all_from_handler(record.terminal_fd, codes::give_back.data(), codes::give_back.size());
        tcsetattr(record.terminal_fd, TCSANOW, &record.saved_modes);
    }
    die_by(signal_number);
}

extern "C" void on_resize_signal(int) {
    const int saved_errno = errno;
    const char byte = 'w';
    // A full pipe already holds a wake-up; nothing is lost.
    [[maybe_unused]] const ssize_t n = ::write(record.resize_pipe[1], &byte, 1);
    errno = saved_errno;
}

// The signals whose handlers touch the terminal: while one runs, or while the
// terminal is given back in order, the others wait.
sigset_t guarded_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : ending_signals) sigaddset(&set, s);
    sigaddset(&set, SIGTSTP);
    return set;
}

void install_stop_handler();

// Job control (kill -TSTP; Ctrl+Z is only a key in raw mode): the terminal is
// given back before the process stops, taken again when it continues, and
// redrawn whole, as after a resize.
extern "C" void on_stop_signal(int) {
    const int saved_errno = errno;
    const bool taken = record.terminal_taken != 0;
    termios show_modes{};
    if (taken) {
        tcgetattr(record.terminal_fd, &show_modes);
        write_all_from_handler(record.terminal_fd, codes::give_back.data(), codes::give_back.size());
        tcsetattr(record.terminal_fd, TCSADRAIN, &record.saved_modes);
    }
    // Stop for real; this returns on SIGCONT.
    raise_by_default(SIGTSTP);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    install_stop_handler();
    if (taken && record.terminal_taken != 0) {
        tcsetattr(record.terminal_fd, TCSADRAIN, &show_modes);
        write_all_from_handler(record.terminal_fd, codes::take_over.data(), codes::take_over.size());
        const char byte = 'c';
        [[maybe_unused]] const ssize_t n = ::write(record.resize_pipe[1], &byte, 1);
    }
    errno = saved_errno;
}

void install_stop_handler() {
    struct sigaction stop {};
    stop.sa_handler = on_stop_signal;
    stop.sa_flags = SA_RESTART;
    stop.sa_mask = guarded_set();
    sigaction(SIGTSTP, &stop, nullptr);
}

}  // namespace

void SignalGuard::arm(int terminal_fd, const termios& saved_modes) {
    if (armed_) return;
    if (guard_armed) throw std::runtime_error("the terminal is already in use by this program");
    if (pipe2(record.resize_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe for terminal resize events");
    }
    const sigset_t previous_mask = block();
    record.terminal_fd = terminal_fd;
    record.saved_modes = saved_modes;
    record.terminal_taken = 1;

    struct sigaction ending {};
    ending.sa_handler = on_ending_signal;
    // While one ending signal is handled, the others wait: the terminal is
    // given back once.
    ending.sa_mask = guarded_set();
    for (std::size_t i = 0; i < ending_signals.size(); ++i) {
        sigaction(ending_signals[i], &ending, &record.previous_ending[i]);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &record.previous_interrupt);
    sigaction(SIGPIPE, &ignore, &record.previous_broken_pipe);
    struct sigaction resize {};
    resize.sa_handler = on_resize_signal;
    resize.sa_flags = SA_RESTART;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, &record.previous_resize);
    // A program started with job control off (SIGTSTP ignored) keeps it off.
    sigaction(SIGTSTP, nullptr, &record.previous_stop);
    record.stop_handled = record.previous_stop.sa_handler != SIG_IGN;
    if (record.stop_handled) install_stop_handler();

    armed_ = true;
    guard_armed = true;
    restore_mask(previous_mask);
}

void SignalGuard::disarm() {
    if (!armed_) return;
    const sigset_t previous_mask = block();
    record.terminal_taken = 0;
    for (std::size_t i = 0; i < ending_signals.size(); ++i) {
        sigaction(ending_signals[i], &record.previous_ending[i], nullptr);
    }
    sigaction(SIGINT, &record.previous_interrupt, nullptr);
    sigaction(SIGPIPE, &record.previous_broken_pipe, nullptr);
    sigaction(SIGWINCH, &record.previous_resize, nullptr);
    if (record.stop_handled) sigaction(SIGTSTP, &record.previous_stop, nullptr);
    ::close(record.resize_pipe[0]);
    ::close(record.resize_pipe[1]);
    record.resize_pipe[0] = record.resize_pipe[1] = -1;
    record.terminal_fd = -1;
    armed_ = false;
    guard_armed = false;
    restore_mask(previous_mask);
}

sigset_t SignalGuard::block() {
    const sigset_t set = guarded_set();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &set, &previous);
    return previous;
}

void SignalGuard::restore_mask(const sigset_t& previous) { sigprocmask(SIG_SETMASK, &previous, nullptr); }

int SignalGuard::resize_fd() const { return armed_ ? record.resize_pipe[0] : -1; }

void SignalGuard::drain_resize_pipe() const {
    if (!armed_) return;
    char bytes[64];
    while (::read(record.resize_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

void SignalGuard::terminal_given_back() { record.terminal_taken = 0; }

void die_by_hangup() { die_by(SIGHUP); }

}  // namespace torveld::platform::terminal
