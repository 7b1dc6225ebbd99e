// The names in a folder, read with the system's readdir. Unlike
// std::filesystem's directory iterator, whose error-code form ends the
// program when memory runs out inside it, memory that runs out here is a
// std::bad_alloc to the caller.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace torveld::host {

// Every name in the folder but "." and "..", in the order the system gives
// them. Throws std::system_error with the cause when the folder cannot be
// opened or read.
std::vector<std::string> folder_entry_names(const std::filesystem::path& folder);

}  // namespace torveld::host
