// The picture operations of the icon: a square cut from a screen picture,
// scaled by nearest sampling, written as a PNG.
#pragma once

#include <filesystem>

#include "pc/vga/image.h"

namespace torveld::tools {

struct Square {
    int left_px;
    int top_px;
    int side_px;
};

// The pixels of the square, which must lie wholly on the picture (else
// std::out_of_range).
vga::IndexedImage crop(const vga::IndexedImage& picture, Square square);

// The picture scaled to side_px x side_px by nearest sampling
// (scaling::nearest_sources): each icon pixel takes the picture pixel under
// its centre.
vga::IndexedImage scaled_icon(const vga::IndexedImage& picture, int side_px);

// Writes the picture as a PNG, whole or not at all, making the folders on
// the way.
void write_png_in_place(const std::filesystem::path& path, const vga::IndexedImage& picture);

}  // namespace torveld::tools
