#include "tty/signal_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string_view>

#include "host/retry_interrupted.h"
#include "tty/terminal_codes.h"

namespace torveld::tty {

namespace {

// What the guard does with a signal while it is armed.
enum class Handling {
    give_back_and_die,  // restore the terminal, then die by the signal
    ignore,             // SIGINT (Ctrl+C is a key) and SIGPIPE (a write fails with EPIPE instead)
    wake_on_resize,     // SIGWINCH: a byte on the resize pipe
    stop_and_resume,    // SIGTSTP, SIGTTIN, SIGTTOU: give the terminal back, stop, take it again
    hang_up,            // SIGHUP: the terminal is gone; marked, and the show ends as on a lost display
};

struct SignalRow {
    int number;
    Handling handling;
};

// Every catchable signal whose default action would end the process, or that
// the show treats in its own way. SIGXFSZ is missing on purpose: the program
// ignores it from the start, so that a write past the file-size limit fails
// with EFBIG. The real-time signals, which end the process too, are added by
// for_each_signal(): their numbers are known only at run time.
constexpr std::array signal_table{
    SignalRow{SIGHUP, Handling::hang_up},                SignalRow{SIGINT, Handling::ignore},
    SignalRow{SIGQUIT, Handling::give_back_and_die},    SignalRow{SIGILL, Handling::give_back_and_die},
    SignalRow{SIGTRAP, Handling::give_back_and_die},    SignalRow{SIGABRT, Handling::give_back_and_die},
    SignalRow{SIGBUS, Handling::give_back_and_die},     SignalRow{SIGFPE, Handling::give_back_and_die},
    SignalRow{SIGUSR1, Handling::give_back_and_die},    SignalRow{SIGSEGV, Handling::give_back_and_die},
    SignalRow{SIGUSR2, Handling::give_back_and_die},    SignalRow{SIGPIPE, Handling::ignore},
    SignalRow{SIGALRM, Handling::give_back_and_die},    SignalRow{SIGTERM, Handling::give_back_and_die},
    SignalRow{SIGSTKFLT, Handling::give_back_and_die},  SignalRow{SIGXCPU, Handling::give_back_and_die},
    SignalRow{SIGVTALRM, Handling::give_back_and_die},  SignalRow{SIGPROF, Handling::give_back_and_die},
    SignalRow{SIGIO, Handling::give_back_and_die},      SignalRow{SIGPWR, Handling::give_back_and_die},
    SignalRow{SIGSYS, Handling::give_back_and_die},     SignalRow{SIGWINCH, Handling::wake_on_resize},
    SignalRow{SIGTSTP, Handling::stop_and_resume},      SignalRow{SIGTTIN, Handling::stop_and_resume},
    SignalRow{SIGTTOU, Handling::stop_and_resume},
};

// The signals a fault of the process itself raises: these end it even when
// ignored, so they give the terminal back whatever they were at the start.
bool is_fault_signal(int number) {
    return number == SIGSEGV || number == SIGBUS || number == SIGFPE || number == SIGILL || number == SIGTRAP ||
           number == SIGSYS;
}

// Calls f(number, handling) for every row of the table and every real-time
// signal the C library leaves to programs.
template <typename F>
void for_each_signal(F&& f) {
    for (const SignalRow& row : signal_table) f(row.number, row.handling);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) f(number, Handling::give_back_and_die);
}

// What the handlers restore from. Written only while the signals are blocked
// or not yet handled; read by the handlers.
struct RestoreRecord {
    // From arm() to the terminal given back for good.
    volatile sig_atomic_t terminal_taken = 0;
    // Given back for a stop, and not yet taken again.
    volatile sig_atomic_t terminal_lent = 0;
    // A write to the terminal is under way.
    volatile sig_atomic_t writing = 0;
    // Set by a handler that ended output under way (writing).
    volatile sig_atomic_t output_cut = 0;
    // SIGHUP came: the terminal hung up.
    volatile sig_atomic_t hung_up = 0;
    int terminal_fd = -1;
    termios saved_modes{};
    termios show_modes{};
    int resize_pipe[2] = {-1, -1};
    // The actions the guard replaced, by signal number, to be put back.
    struct sigaction previous[NSIG]{};
    bool replaced[NSIG]{};
    // Crash signals that were ignored at the start: sent by a process, they
    // are still ignored.
    bool ignored_at_start[NSIG]{};
    // guarded_set(), kept for the handlers, and the ending signals among them.
    sigset_t guarded{};
    sigset_t ending{};
};

RestoreRecord record;
bool guard_armed = false;

void write_all_from_handler(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = host::retry_interrupted([&] { return ::write(fd, data, size); });
        if (n <= 0) return;
        data += n;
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

// Restores the terminal from a handler, where output of the back end's may
// have been cut short. Only while the terminal is this process's to set.
// The back end writes without waiting (O_NONBLOCK); these few bytes are
// written waiting, so that they reach the terminal. Keys typed for the show
// and not read are discarded, so that the shell does not run them. Returns
// the descriptor's flags as they were, for a stop to set again.
int give_back_from_handler() {
    const int flags = fcntl(record.terminal_fd, F_GETFL);
    if (flags >= 0) fcntl(record.terminal_fd, F_SETFL, flags & ~O_NONBLOCK);
    if (record.writing != 0) {
        write_all_from_handler(record.terminal_fd, codes::end_cut_write);
        record.writing = 0;
        record.output_cut = 1;
    }
    write_all_from_handler(record.terminal_fd, codes::give_back);
    tcsetattr(record.terminal_fd, TCSANOW, &record.saved_modes);
    tcflush(record.terminal_fd, TCIFLUSH);
    return flags;
}

extern "C" void on_ending_signal(int signal_number, siginfo_t* info, void*) {
    // SI_USER, SI_QUEUE, SI_TKILL and the like are zero or below: sent by a
    // process, not raised by a fault.
    if (record.ignored_at_start[signal_number] && info != nullptr && info->si_code <= 0) return;
    if (record.terminal_taken != 0) {
        record.terminal_taken = 0;
        if (record.terminal_lent == 0 && owns_terminal(record.terminal_fd)) give_back_from_handler();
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

extern "C" void on_hang_up_signal(int) {
    const int saved_errno = errno;
    record.hung_up = 1;
    const char byte = 'h';
    [[maybe_unused]] const ssize_t n = ::write(record.resize_pipe[1], &byte, 1);
    errno = saved_errno;
}

// The signals whose handlers touch the terminal: while one runs, or while the
// terminal is given back in order, the others wait.
sigset_t guarded_set(bool ending_only) {
    sigset_t set;
    sigemptyset(&set);
    for_each_signal([&](int number, Handling handling) {
        if (handling == Handling::give_back_and_die || (!ending_only && handling == Handling::stop_and_resume)) {
            sigaddset(&set, number);
        }
    });
    return set;
}

// Whether a signal that ends the program waits to be handled.
bool ending_signal_pending() {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&record.ending, number) == 1 && sigismember(&pending, number) == 1) return true;
    }
    return false;
}

void install_stop_handler(int signal_number);

// Job control: the terminal is given back before the process stops, by the
// same signal, so that the shell reports why. When it continues in the
// foreground, the terminal is taken again here, and a byte on the resize
// pipe has it redrawn whole. Continued in the background, or stopped there,
// it stays lent: the back end takes it again itself. A signal that ends the
// program and came while it was stopped is left to end it, with the
// terminal given back.
extern "C" void on_stop_signal(int signal_number) {
    const int saved_errno = errno;
    bool gave_back = false;
    int flags = -1;
    if (record.terminal_taken != 0 && record.terminal_lent == 0) {
        record.terminal_lent = 1;
        if (owns_terminal(record.terminal_fd)) {
            flags = give_back_from_handler();
            gave_back = true;
        }
    }
    // Stop for real; this returns on SIGCONT.
    raise_by_default(signal_number);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    install_stop_handler(signal_number);
    if (record.terminal_taken != 0) {
        if (gave_back && !ending_signal_pending() && owns_terminal(record.terminal_fd)) {
            tcsetattr(record.terminal_fd, TCSADRAIN, &record.show_modes);
            write_all_from_handler(record.terminal_fd, codes::take_over);
            record.terminal_lent = 0;
        }
        if (flags >= 0) fcntl(record.terminal_fd, F_SETFL, flags);
        const char byte = 'c';
        [[maybe_unused]] const ssize_t n = ::write(record.resize_pipe[1], &byte, 1);
    }
    errno = saved_errno;
}

struct sigaction stop_action() {
    struct sigaction stop {};
    stop.sa_handler = on_stop_signal;
    stop.sa_flags = SA_RESTART;
    stop.sa_mask = record.guarded;
    return stop;
}

void install_stop_handler(int signal_number) {
    const struct sigaction stop = stop_action();
    sigaction(signal_number, &stop, nullptr);
}

// The action the guard gives a signal; a handler of SIG_ERR when it leaves
// the signal alone. A signal ignored at the start stays ignored: a program
// started with job control off (SIGTSTP ignored) keeps it off, one started
// under nohup keeps SIGHUP away.
struct sigaction action_for(int number, Handling handling) {
    struct sigaction current {};
    sigaction(number, nullptr, &current);
    const bool ignored = current.sa_handler == SIG_IGN;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    switch (handling) {
        case Handling::give_back_and_die:
            if (ignored && !is_fault_signal(number)) {
                action.sa_handler = SIG_ERR;
                break;
            }
            record.ignored_at_start[number] = ignored;
            action.sa_sigaction = on_ending_signal;
            action.sa_flags = SA_SIGINFO;
            // While one ending signal is handled, the others wait: the
            // terminal is given back once.
            action.sa_mask = record.guarded;
            break;
        case Handling::ignore: action.sa_handler = SIG_IGN; break;
        case Handling::wake_on_resize:
            action.sa_handler = on_resize_signal;
            action.sa_flags = SA_RESTART;
            break;
        case Handling::hang_up:
            // Ignored at the start (nohup): still ignored.
            if (ignored) {
                action.sa_handler = SIG_ERR;
                break;
            }
            action.sa_handler = on_hang_up_signal;
            sigemptyset(&action.sa_mask);
            break;
        case Handling::stop_and_resume:
            if (ignored) {
                action.sa_handler = SIG_ERR;
                break;
            }
            action = stop_action();
            break;
    }
    return action;
}

}  // namespace

void SignalGuard::arm(int terminal_fd, const termios& saved_modes, const termios& show_modes) {
    if (armed_) return;
    if (guard_armed) throw std::runtime_error("the terminal is already in use by this program");
    if (pipe2(record.resize_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe for terminal resize events");
    }
    const sigset_t previous_mask = block();
    record.terminal_fd = terminal_fd;
    record.saved_modes = saved_modes;
    record.show_modes = show_modes;
    record.guarded = guarded_set(false);
    record.ending = guarded_set(true);
    record.terminal_taken = 1;
    record.terminal_lent = 0;
    record.writing = 0;
    record.output_cut = 0;
    record.hung_up = 0;
    for_each_signal([](int number, Handling handling) {
        const struct sigaction action = action_for(number, handling);
        if (action.sa_handler == SIG_ERR) return;
        record.replaced[number] = sigaction(number, &action, &record.previous[number]) == 0;
    });
    armed_ = true;
    guard_armed = true;
    restore_mask(previous_mask);
}

void SignalGuard::disarm() {
    if (!armed_) return;
    const sigset_t previous_mask = block();
    record.terminal_taken = 0;
    record.terminal_lent = 0;
    for (int number = 1; number < NSIG; ++number) {
        if (record.replaced[number]) sigaction(number, &record.previous[number], nullptr);
        record.replaced[number] = false;
        record.ignored_at_start[number] = false;
    }
    ::close(record.resize_pipe[0]);
    ::close(record.resize_pipe[1]);
    record.resize_pipe[0] = record.resize_pipe[1] = -1;
    record.terminal_fd = -1;
    armed_ = false;
    guard_armed = false;
    restore_mask(previous_mask);
}

sigset_t SignalGuard::block() {
    const sigset_t set = guarded_set(false);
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

bool SignalGuard::lent() { return record.terminal_lent != 0; }

void SignalGuard::mark_taken_back() { record.terminal_lent = 0; }

void SignalGuard::writing(bool under_way) { record.writing = under_way ? 1 : 0; }

bool SignalGuard::take_output_cut() {
    if (record.output_cut == 0) return false;
    record.output_cut = 0;
    return true;
}

bool owns_terminal(int terminal_fd) {
    // Not the controlling terminal (ENOTTY): no job control applies to it.
    const pid_t foreground = tcgetpgrp(terminal_fd);
    return foreground < 0 || foreground == getpgrp();
}

bool SignalGuard::hung_up() { return record.hung_up != 0; }

void ignore_hangups() { signal(SIGHUP, SIG_IGN); }

}  // namespace torveld::tty
