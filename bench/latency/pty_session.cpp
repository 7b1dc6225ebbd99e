#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace torveld::latency {

PtyChild spawn_on_pty(int columns, int rows, const std::function<int()>& body) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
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

PtyDrain::PtyDrain(int master) : master_(master) {
    thread_ = std::thread([this] {
        char bytes[65536];
        while (!stop_.load()) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(master_, bytes, sizeof bytes);
            // EIO: every slave side is closed; the child is done with it.
            if (n <= 0 && !(n < 0 && errno == EINTR)) return;
        }
    });
}

PtyDrain::~PtyDrain() {
    stop_.store(true);
    thread_.join();
}

}  // namespace torveld::latency
