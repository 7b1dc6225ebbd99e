// A child process whose controlling terminal is a pseudo-terminal made for
// it: the terminal back end finds it as /dev/tty, as it finds a user's. For
// the tests and the benchmarks that run the show on a terminal.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace torveld::test {

struct PtyChild {
    int master = -1;  // the terminal's other side: what the child writes, and where keys are typed
    pid_t pid = -1;
};

// Forks a child in a session of its own on a new columns x rows
// pseudo-terminal, which becomes its controlling terminal and its standard
// input, output and error. The child runs body (or execs from it) and exits
// with its result. Throws std::runtime_error when it cannot start.
inline PtyChild spawn_on_pty(int columns, int rows, const std::function<int()>& body) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    const pid_t pid = fork();
    if (pid < 0) {
        const int error_number = errno;
        ::close(master);
        ::close(slave);
        throw std::runtime_error(std::string("fork: ") + std::strerror(error_number));
    }
    if (pid == 0) {
        ::close(master);
        // A session of its own, and the new terminal as its controlling one.
        if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(120);
        for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
        if (slave > 2) ::close(slave);
        int status = 121;
        try {
            status = body();
        } catch (...) {
        }
        _exit(status);
    }
    ::close(slave);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    return {master, pid};
}

}  // namespace torveld::test
