/*
 * Judges a descriptor by its fstat file type alone.
 */
#include "backends/window/console_streams.h"

#include <sys/stat.h>

namespace torveld::platform::window {

bool counts_as_console(int descriptor) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) return true;
    // /dev/null is a character device, so it gives true.
    return !(S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISBLK(status.st_mode));
}

}  // namespace torveld::platform::window
