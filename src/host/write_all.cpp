#include "host/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "host/retry_interrupted.h"

namespace torveld::host {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = retry_interrupted([&] { return ::write(fd, bytes.data(), bytes.size()); });
        // A non-blocking descriptor that is full: wait until it takes more.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace torveld::host
