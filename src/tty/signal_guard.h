// Keeps the terminal safe from signals while the show has it.
//
// While armed:
//   - SIGHUP (the terminal hung up: a closed terminal window, a cut ssh
//     connection) is marked and wakes a wait in poll() through the resize
//     pipe: the back end ends the show as on a lost display, so that a
//     recording is finished and the status tells it.
//   - every other catchable signal whose default action ends the process (SIGTERM,
//     SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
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
//   - SIGTSTP, SIGTTIN and SIGTTOU (job control from outside, or the
//     terminal's own for a program in the background; Ctrl+Z is only a key
//     in raw mode) give the terminal back and stop the process by the same
//     signal. The terminal is then lent to whoever has it meanwhile. When
//     the process continues in the foreground, the terminal is taken again
//     and a byte on the same pipe has it redrawn; in the background it stays
//     lent, and the back end takes it again itself (take_back()), which stops
//     the process once more until it is in the foreground, as any full-screen
//     program is stopped.
// The terminal is touched only while this process group is in the
// foreground (or the terminal is not the controlling one): in the background
// its modes and its screen belong to the job in the foreground, and setting
// them would also stop the process. So a show ended in the background, or
// while stopped, dies by its signal at once and leaves the terminal alone.
//
// A signal that was ignored when the program started (nohup, trap '' USR1)
// stays ignored, except that a crash signal the process raises by a fault
// still gives the terminal back before the process dies of it.
//
// One guard may be armed at a time: a signal handler can reach only static
// storage, so the record it restores from, and whether a guard is armed, are
// the back end's only statics.
#pragma once

#include <csignal>

#include <termios.h>

namespace torveld::tty {

class SignalGuard {
public:
    SignalGuard() = default;
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;
    ~SignalGuard() { disarm(); }

    // Installs the handlers for a terminal whose modes were saved_modes and
    // that the show puts in show_modes. Throws std::runtime_error when
    // another guard is armed or the wake-up pipe cannot be made.
    void arm(int terminal_fd, const termios& saved_modes, const termios& show_modes);

    // Puts the previous handlers back. Signals that arrive meanwhile wait
    // until the handlers are back, so none finds the terminal half restored.
    void disarm();

    // Blocks the signals above and returns the signal mask as it was before,
    // for restore_mask(): for giving the terminal back in an orderly way
    // without a handler doing it at the same time.
    static sigset_t block();
    static void restore_mask(const sigset_t& previous);

    // The read end of the resize pipe, or -1 when not armed. Readable after a
    // SIGWINCH, or after a stop the terminal is to be redrawn from; drain it
    // with drain_resize_pipe().
    [[nodiscard]] int resize_fd() const;
    void drain_resize_pipe() const;

    // Marks the terminal as given back, so a later signal does not restore it
    // a second time.
    static void terminal_given_back();

    // Whether the terminal was given back for a stop and not yet taken again.
    // The caller takes it again (its modes, then what it shows) after
    // mark_taken_back(), in that order, so that a stop in between lends it
    // once more.
    [[nodiscard]] static bool lent();
    static void mark_taken_back();

    // Marks output to the terminal as under way (bytes the terminal has not
    // taken yet): a handler that gives the terminal back meanwhile first ends
    // the control sequence that output may leave cut short, and the
    // synchronized update it may leave begun. The handler writes to the
    // terminal waiting as a write does, whatever the descriptor's O_NONBLOCK,
    // and discards what was typed and not read yet.
    static void writing(bool under_way);

    // Whether a handler ended output under way since the last call: what the
    // terminal had not taken of it is then to be dropped, and the screen
    // drawn afresh.
    [[nodiscard]] static bool take_output_cut();

    // Whether SIGHUP came while armed: the terminal hung up. The resize pipe
    // then holds a byte, so that a wait in poll() wakes up for it.
    [[nodiscard]] static bool hung_up();

    [[nodiscard]] bool armed() const { return armed_; }

private:
    bool armed_ = false;
};

// Whether the terminal may be set and written by this process: it is not the
// controlling terminal, or this process group is its foreground group.
bool owns_terminal(int terminal_fd);

// Ignores SIGHUP from now on: for a terminal that went away, once the caller
// has given back what it could, so that the hang-ups that follow (from the
// shell that lost it too) let the program finish its files.
void ignore_hangups();

}  // namespace torveld::tty
