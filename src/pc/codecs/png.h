// PNG through libpng: the screen encoded at its native size, to memory or a
// file, and any PNG file read back as 8-bit RGB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "pc/vga/image.h"

namespace torveld::codecs {

// An 8-bit palette PNG in memory, byte for byte as write_png() writes it.
// Throws std::runtime_error naming the cause when the image cannot be encoded.
std::vector<std::uint8_t> encode_png(const vga::IndexedImage& image);

// Writes an 8-bit palette PNG through an output file: whole or not at all,
// and never over anything but a regular file. Throws std::runtime_error
// naming the file and the cause when it cannot.
void write_png(const std::filesystem::path& path, const vga::IndexedImage& image);

// Reads any PNG of at most 2^26 pixels as 8-bit RGB (alpha dropped onto
// black). Throws std::runtime_error naming the file and the cause when it
// cannot.
vga::RgbImage read_png(const std::filesystem::path& path);

}  // namespace torveld::codecs
