// The pixels of a PNG made as small as it can be made in some tens of
// milliseconds: its palette cut to the colours it shows, in the order they
// first appear (the first, mostly the background, is the number nought that
// the rows' filter bytes are too), at the fewest bits a pixel that hold them,
// compressed by libdeflate's strongest level. The colours each pixel shows stay exact.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "pc/vga/image.h"

namespace torveld::codecs {

struct SmallestPng {
    int bit_depth = 4;
    std::vector<platform::Rgb> palette;  // as many entries as colours shown, at least one
    std::vector<std::uint8_t> idat;      // the zlib stream of the filtered rows
};

// Puts row y's `width_px` colour numbers, each below 16, into `numbers`.
using PngNumberRow = std::function<void(int y, std::uint8_t* numbers)>;

// The picture of `width_px` x `height_px` whose colour numbers into
// `palette` `row` gives (each row asked for twice; the picture is never held
// at a byte a pixel). Throws std::runtime_error "out of memory" when the
// compressor cannot be had.
SmallestPng smallest_png(int width_px, int height_px, const std::array<platform::Rgb, 16>& palette,
                         const PngNumberRow& row);

}  // namespace torveld::codecs
