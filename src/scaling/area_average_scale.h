// The picture scaled so that every picture pixel counts: where it must be
// drawn smaller than its native size, each window pixel is the average of the
// picture pixels under it, so that no row or column of the picture is
// dropped, however thin. Pure arithmetic over a plain pixel store, no SDL.
//
// Beside scale_covering (coverage_scale.h), which the window and the
// terminal draw with: where the picture is drawn larger, this one blends
// nothing at all; where both shrink they agree within 1 in each channel. The
// tests' picture finder (tests/e2e/picture_on_screen) reads screenshots with
// it; the program itself no longer does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scaling/picture_geometry.h"
#include "pc/vga/image.h"

namespace torveld::scaling {

// What each window pixel along one axis takes from the picture: the picture
// pixels `source[first[i]]` up to `source[first[i + 1]]` (exclusive), each
// weighted by `weight`; the weights of every window pixel sum to `total`.
struct AxisTaps {
    std::vector<std::size_t> first;  // one more than there are window pixels
    std::vector<int> source;
    std::vector<std::uint32_t> weight;
    std::uint32_t total = 1;
};

// Where the window has fewer pixels than the picture along the axis, window
// pixel i covers the stretch [i, i + 1) * source_px / destination_px of the
// picture, and each picture pixel counts by how much of that stretch it
// covers. Where it has as many or more, each window pixel takes the one
// picture pixel under its centre, as nearest_sources gives, so a picture
// that is not shrunk keeps its exact pixels.
AxisTaps area_taps(int source_px, int destination_px);

// Whether scale_area_average gives exactly what scale_nearest gives for this
// size: when neither axis shrinks.
bool keeps_exact_pixels(Size picture, Size size);

// The part `part` of the picture scaled to `size`, averaged as area_taps
// says along each axis, in 32-bit 0x00RRGGBB words (each channel the rounded
// average): part.height_px rows of `pitch_px` words each (pitch_px >=
// part.width_px), the part's top left pixel first. `part` must lie within
// `size`.
void scale_area_average(const vga::IndexedImage& image, Size size, Rect part, std::uint32_t* pixels,
                        std::size_t pitch_px);

// The whole picture scaled to `size`, as above.
void scale_area_average(const vga::IndexedImage& image, Size size, std::uint32_t* pixels, std::size_t pitch_px);

}  // namespace torveld::scaling
