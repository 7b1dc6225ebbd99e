#include "platform/window/screen_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace torveld::platform::window {

namespace {

constexpr int max_number = 999;

std::string file_name(const std::tm& t, int number) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
    std::string name = std::string("torveld-") + stamp;
    if (number > 1) name += "-" + std::to_string(number);
    return name + ".png";
}

}  // namespace

std::filesystem::path create_screen_file(const std::filesystem::path& folder, const std::tm& local_time) {
    for (int number = 1; number <= max_number; ++number) {
        const std::filesystem::path path = folder / file_name(local_time, number);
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
