#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/retry_interrupted.h"

namespace torveld::latency {

PtyDrain::PtyDrain(int master) : master_(master) {
    thread_ = std::thread([this] {
        char bytes[65536];
        while (!stop_.load()) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = host::retry_interrupted([&] { return ::read(master_, bytes, sizeof bytes); });
            // EIO: every slave side is closed; the child is done with it.
            if (n <= 0) return;
        }
    });
}

PtyDrain::~PtyDrain() {
    stop_.store(true);
    thread_.join();
}

}  // namespace torveld::latency
