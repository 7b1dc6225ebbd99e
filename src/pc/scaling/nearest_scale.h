// The picture scaled by nearest sampling, as 32-bit RGB words: pure
// arithmetic over a plain pixel store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/scaling/picture_geometry.h"
#include "pc/vga/image.h"

namespace torveld::scaling {

// For each of `destination_px` window pixels along one axis, the picture pixel
// under its centre, out of `source_px`, worked out exactly in integers. With
// no source pixels every entry is 0.
std::vector<int> nearest_sources(int source_px, int destination_px);

// The picture's colour numbers through its palette as 32-bit 0x00RRGGBB
// words, scaled to `size`, into `pixels`: size.height_px rows of
// `pitch_px` words each (pitch_px >= size.width_px).
void scale_nearest(const vga::IndexedImage& image, Size size, std::uint32_t* pixels, std::size_t pitch_px);

}  // namespace torveld::scaling
