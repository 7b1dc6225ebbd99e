// The name a saved screen is given: torveld-YYYYMMDD-HHMMSS.png after the
// local time it was saved at, torveld-YYYYMMDD-HHMMSS-2.png and so on when
// that name is taken. Only the name: the file is made by the display.
#pragma once

#include <ctime>
#include <string>

namespace torveld::platform::window {

// The highest number tried before a display gives up finding a free name.
inline constexpr int max_screen_file_number = 999;

// The file name for the number'th try, counted from 1 (which has no number in
// its name).
std::string screen_file_name(const std::tm& local_time, int number);

}  // namespace torveld::platform::window
