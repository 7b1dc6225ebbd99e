// The file a saved screen goes into: torveld-YYYYMMDD-HHMMSS.png in the given
// folder, or torveld-YYYYMMDD-HHMMSS-2.png and so on when that name is taken.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <span>

namespace torveld::platform::window {

// Writes the picture's bytes whole into a temporary in the folder, then gives
// it the first name that no entry has, so that nothing standing there (a
// file, a link, a FIFO) is ever replaced, followed or written into. Returns
// the path. Throws OutputFileError naming the file and the cause when it
// cannot be written, or when every name up to the last number is taken.
std::filesystem::path save_screen_file(const std::filesystem::path& folder, const std::tm& local_time,
                                       std::span<const std::byte> picture);

}  // namespace torveld::platform::window
