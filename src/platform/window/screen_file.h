// The file a saved screen goes into: torveld-YYYYMMDD-HHMMSS.png in the given
// folder, or torveld-YYYYMMDD-HHMMSS-2.png and so on when that name is taken.
#pragma once

#include <ctime>
#include <filesystem>

namespace torveld::platform::window {

// Creates the file, empty, under the first free name and returns its path, so
// that no existing file is ever overwritten. Throws std::runtime_error naming
// the folder and the cause when no file can be created.
std::filesystem::path create_screen_file(const std::filesystem::path& folder, const std::tm& local_time);

}  // namespace torveld::platform::window
