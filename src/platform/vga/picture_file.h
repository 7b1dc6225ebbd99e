// An encoded picture (PNG, GIF) written as the whole content of a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace torveld::platform::vga {

// Throws std::runtime_error naming the file and the cause when it cannot be
// created or written.
void write_picture_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace torveld::platform::vga
