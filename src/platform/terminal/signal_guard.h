// Keeps the terminal safe from signals while the show has it.
//
// While armed:
//   - every catchable signal whose default action ends the process (SIGTERM,
//     SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
//     SIGPWR, SIGSTKFLT, SIGXCPU, the real-time signals, and the crash signals
//     SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS) gives the
//     terminal back — the restore bytes written and the saved terminal modes
//     set, with async-signal-safe calls only — and then the process dies by
//     the same signal, with its default action (a core dump where that
//     applies). SIGXFSZ is not among them: the program ignores it throughout.
//   - SIGINT is ignored: Ctrl+C is an ordinary key here, and the show has no
//     break handler.
//   - SIGPIPE is ignored: a report written to a pipe whose reader is gone
//     fails with EPIPE instead of killing the program with the terminal
//     still in raw mode; the closing steps then run as after any failure.
//   - SIGWINCH writes a byte to a pipe, so that a wait in poll() wakes up.
//   - SIGTSTP (job control from outside; Ctrl+Z is only a key in raw mode)
//     gives the terminal back and stops the process; when it continues, the
//     terminal is taken again and a byte on the same pipe has it redrawn.
// One guard may be armed at a time: a signal handler can reach only static
// storage, so the record it restores from, and whether a guard is armed, are
// the back end's only statics.
#pragma once

#include <csignal>

#include <termios.h>

namespace torveld::platform::terminal {

class SignalGuard {
public:
    SignalGuard() = default;
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;
    ~SignalGuard() { disarm(); }

    // Installs the handlers; throws std::runtime_error when another guard is
    // armed or the wake-up pipe cannot be made.
    void arm(int terminal_fd, const termios& saved_modes);

    // Puts the previous handlers back. Signals that arrive meanwhile wait
    // until the handlers are back, so none finds the terminal half restored.
    void disarm();

    // Blocks the signals above and returns the signal mask as it was before,
    // for restore_mask(): for giving the terminal back in an orderly way
    // without a handler doing it at the same time.
    static sigset_t block();
    static void restore_mask(const sigset_t& previous);

    // The read end of the resize pipe, or -1 when not armed. Readable after a
    // SIGWINCH; drain it with drain_resize_pipe().
    [[nodiscard]] int resize_fd() const;
    void drain_resize_pipe() const;

    // Marks the terminal as given back, so a later signal does not restore it
    // a second time.
    static void terminal_given_back();

    [[nodiscard]] bool armed() const { return armed_; }

private:
    bool armed_ = false;
};

// Dies by SIGHUP with its default action: for a terminal that went away. The
// caller has given back what it could.
[[noreturn]] void die_by_hangup();

}  // namespace torveld::platform::terminal
