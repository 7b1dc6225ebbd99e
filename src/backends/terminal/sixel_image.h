// A sixel picture whose pixels are colour registers already, as the band
// encoder (sixel_bands.h) takes it, and where its working memory comes from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/frame.h"
#include "backends/terminal/picture_error.h"

namespace torveld::platform::terminal {

// A sixel is six pixel rows high: a sixel picture is drawn in bands of six,
// the last one whole.
inline constexpr int sixel_rows = 6;

// At most this many colour registers in one picture.
inline constexpr int max_sixel_registers = 256;

// A picture is whole when its pixels fill its size and every register
// number is below the count of its registers.
struct SixelImage {
    int width_px = 0;
    int height_px = 0;
    std::span<const std::uint8_t> pixels;  // register numbers, row by row
    std::span<const Rgb> registers;        // 1 to max_sixel_registers colours
};

// Where a sixel encoder's working memory comes from: std::malloc, or a
// stand-in of a test's that fails when it likes. Blocks are given back with
// std::free.
using SixelAllocate = void* (*)(std::size_t);

}  // namespace torveld::platform::terminal
