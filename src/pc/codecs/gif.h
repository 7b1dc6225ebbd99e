// Animated GIF through giflib: a sequence of rectangles of colour numbers,
// each drawn over what the frames before it left, encoded to memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/vga/geometry.h"
#include "platform/frame.h"

namespace torveld::codecs {

// The longest a GIF frame can be shown: its delay is a 16-bit count of
// hundredths of a second.
inline constexpr std::int64_t gif_max_delay_hundredths = 65'535;

// One frame: a rectangle of the logical screen, left in place when the next
// frame comes (disposal "do not dispose"), shown for delay_hundredths.
struct GifFrame {
    vga::Rect area;                    // where it lies on the logical screen
    std::vector<std::uint8_t> pixels;  // colour numbers 0-15, row by row
    std::uint16_t delay_hundredths = 0;
};

struct GifAnimation {
    int width_px = 0;   // the logical screen
    int height_px = 0;
    std::array<platform::Rgb, 16> palette{};  // the global colour table
    bool loops = true;              // played again from the start, without end
    std::vector<GifFrame> frames;
};

// A GIF89a file in memory. Throws std::runtime_error naming the cause when a
// frame does not lie on the logical screen, its pixels do not fill it, a
// colour number is beyond the palette, or giflib fails.
std::vector<std::uint8_t> encode_gif(const GifAnimation& animation);

}  // namespace torveld::codecs
