#include "backends/window/screen_file_name.h"

namespace torveld::platform::window {

std::string screen_file_name(const std::tm& local_time, int number) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local_time);
    std::string name = std::string("torveld-") + stamp;
    if (number > 1) name += "-" + std::to_string(number);
    return name + ".png";
}

}  // namespace torveld::platform::window
