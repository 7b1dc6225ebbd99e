#include "platform/window/screen_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/display/screen_file_name.h"

namespace torveld::platform::window {

std::filesystem::path create_screen_file(const std::filesystem::path& folder, const std::tm& local_time) {
    for (int number = 1; number <= display::max_screen_file_number; ++number) {
        const std::filesystem::path path = folder / display::screen_file_name(local_time, number);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
        }
    }
    throw std::runtime_error("no free file name for the screen in " + folder.string());
}

}  // namespace torveld::platform::window
