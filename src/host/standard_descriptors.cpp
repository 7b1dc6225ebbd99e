#include "host/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace torveld::host {

StandardDescriptors open_missing_standard_descriptors() {
    StandardDescriptors result;
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        result.were_closed[static_cast<std::size_t>(fd)] = true;
        // The lower ones are open by now, so the lowest free number is fd.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened == fd) continue;
        if (opened >= 0) ::close(opened);
        result.ok = false;
        return result;
    }
    return result;
}

}  // namespace torveld::host
