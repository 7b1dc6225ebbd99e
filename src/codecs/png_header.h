// The size of a PNG picture as its header gives it (png.cpp), read without decoding
// a pixel: a reader can refuse a picture by its size before it allocates
// anything for it.
#pragma once

#include <cstdint>
#include <span>

namespace torveld::codecs {

struct PngSize {
    std::uint32_t width_px = 0;
    std::uint32_t height_px = 0;
};

// Throws std::runtime_error "cannot read PNG: " and the cause when the bytes
// do not begin with a PNG's signature and header.
PngSize png_size(std::span<const std::uint8_t> bytes);

}  // namespace torveld::codecs
