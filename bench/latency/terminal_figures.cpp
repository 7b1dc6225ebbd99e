// The terminal back end measured on a pseudo-terminal made for it: the
// child's controlling terminal, on whose master side the keys are typed.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "back_end_figures.h"
#include "measured_side.h"
#include "backends/terminal/terminal_platform.h"
#include "pty_session.h"

namespace torveld::latency {

namespace {

// The floor's key: a bare poll() and read on the same terminal, which the
// back end keeps in raw mode.
void wait_for_key_bare(int tty) {
    pollfd p{tty, POLLIN, 0};
    while (::poll(&p, 1, -1) <= 0) {
    }
    char key = 0;
    [[maybe_unused]] const ssize_t n = ::read(tty, &key, 1);
}

}  // namespace

PauseFigures measure_terminal(const PauseConfig& config) {
    int report[2];
    if (pipe(report) != 0) throw std::runtime_error("pipe failed");
    const PtyChild child = spawn_on_pty(80, 25, [&] {
        ::close(report[0]);
        setenv("TERM", "xterm-256color", 1);
        platform::TerminalPlatform terminal;
        const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
        return run_measured_side(terminal, report[1], config, [tty] { wait_for_key_bare(tty); });
    });
    ::close(report[1]);
    PauseFigures figures;
    {
        PtyDrain drain(child.master);
        figures = read_measured_side(report[0], child.pid, config, [&] {
            const char key = 'x';
            if (::write(child.master, &key, 1) != 1) throw std::runtime_error("cannot type on the terminal");
        });
    }
    ::close(child.master);
    figures.back_end = "terminal";
    figures.key_note = "a key byte written to the pseudo-terminal's master side, to the pause's return";
    figures.floor_key_note = "a key byte written to the master side, to a bare poll() on the terminal";
    return figures;
}

}  // namespace torveld::latency
