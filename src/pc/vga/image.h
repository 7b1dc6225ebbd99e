// Pictures in memory: colour numbers with their palette, and plain RGB.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/frame.h"

namespace torveld::vga {

// A picture of colour numbers 0-15 with the colours they show.
struct IndexedImage {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> pixels;  // row by row
    std::array<platform::Rgb, 16> palette{};
};

struct RgbImage {
    int width_px = 0;
    int height_px = 0;
    std::vector<platform::Rgb> pixels;  // row by row
};

}  // namespace torveld::vga
