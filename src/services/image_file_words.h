// The plain words that tell the user why an image file could not be loaded:
// the line that follows a failure's numbered report, which names neither the
// file nor the folders.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "host/files.h"

namespace torveld {

// Why a file could not be opened or read, as a user would say it.
std::string_view words_of(host::FileFault fault);

// The folder as an absolute path without "." or ".." in it.
std::string folder_name(const std::filesystem::path& folder);

// "the image file 'NAME': CAUSE (looked for in 'A', then in 'B')": a file
// that could not be opened, with every folder it was looked for in.
std::string explain_lookup(std::string_view name, host::FileFault fault,
                           std::span<const std::filesystem::path> folders);

// "the image file 'NAME' in 'FOLDER': CAUSE": a file that opened but whose
// contents could not be loaded.
std::string explain_contents(std::string_view name, const std::filesystem::path& folder, std::string_view cause);

}  // namespace torveld
