// The picture scaled to its place in the window by nearest sampling, in the
// window's pixel format: pure arithmetic over a plain pixel store, no SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/vga/image.h"
#include "pc/scaling/picture_geometry.h"

namespace torveld::scaling {

// Which picture pixel lies under a window pixel's centre, as renderers work it
// out. Their answers differ only where a centre falls on (or within rounding
// of) the boundary between two picture pixels; the picture is kept as the
// renderer in use would scale it.
enum class Sampling {
    // Exactly, as accelerated renderers do (in floating point, so a rare tie
    // may still go the other way on some hardware).
    exact_centre,
    // In 16.16 fixed point from half a step, as SDL's software renderer does:
    // the truncated step puts a centre on a boundary in the pixel before it.
    fixed_point_steps,
};

// For each of `destination_px` window pixels along one axis, the picture pixel
// under its centre, out of `source_px`. With no source pixels every entry is 0.
std::vector<int> nearest_sources(int source_px, int destination_px, Sampling sampling);

// The picture's colour numbers through its palette as 32-bit 0x00RRGGBB
// words, scaled to `size`, into `pixels`: size.height_px rows of
// `pitch_px` words each (pitch_px >= size.width_px).
void scale_nearest(const vga::IndexedImage& image, Size size, Sampling sampling, std::uint32_t* pixels,
                   std::size_t pitch_px);

}  // namespace torveld::scaling
