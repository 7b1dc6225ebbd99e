// PNG files through libpng: the screen written at its native size, and any
// PNG read back as 8-bit RGB.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/frame.h"

namespace torveld::platform::vga {

// A picture of colour numbers 0-15 with the colours they show.
struct IndexedImage {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> pixels;  // row by row
    std::array<Rgb, 16> palette{};
};

struct RgbImage {
    int width_px = 0;
    int height_px = 0;
    std::vector<Rgb> pixels;  // row by row
};

// An 8-bit palette PNG in memory, byte for byte as write_png() writes it.
// Throws std::runtime_error naming the cause when the image cannot be encoded.
std::vector<std::uint8_t> encode_png(const IndexedImage& image);

// Writes an 8-bit palette PNG through an output file (whole or not at all,
// never over anything but a regular file). Throws std::runtime_error naming the file and
// the cause when it cannot.
void write_png(const std::filesystem::path& path, const IndexedImage& image);

// Reads any PNG of at most 2^26 pixels as 8-bit RGB (alpha dropped onto
// black). Throws std::runtime_error naming the file and the cause when it
// cannot.
RgbImage read_png(const std::filesystem::path& path);

}  // namespace torveld::platform::vga
