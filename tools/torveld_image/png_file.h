// PNG files for the image tool, the icon maker and the tests: a picture
// encoded and written whole, a file read and decoded. The codec itself works
// in memory only.
#pragma once

#include <filesystem>

#include "pc/vga/image.h"

namespace torveld::image_tool {

// Writes the picture as an 8-bit palette PNG through the one output file:
// whole or not at all, and never over anything but a regular file. Throws
// std::runtime_error naming the cause (and, for a failure of the file, the
// file) when it cannot.
void write_png_file(const std::filesystem::path& path, const vga::IndexedImage& picture);

// Reads any PNG of at most codecs::max_decoded_pixels as 8-bit RGB. Only a
// regular file is read, since a device or a FIFO need never end. Throws
// std::runtime_error "PATH: cannot open: ...", "PATH: not a regular file",
// "PATH: cannot read: ..." or "PATH: cannot read PNG: ...".
vga::RgbImage read_png_file(const std::filesystem::path& path);

}  // namespace torveld::image_tool
