#include "icon_picture.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "scaling/nearest_scale.h"
#include "png_file.h"

namespace torveld::tools {

using vga::IndexedImage;

namespace {

IndexedImage blank_like(const IndexedImage& picture, int width_px, int height_px) {
    IndexedImage out;
    out.width_px = width_px;
    out.height_px = height_px;
    out.palette = picture.palette;
    out.pixels.reserve(static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px));
    return out;
}

std::uint8_t pixel_at(const IndexedImage& picture, int x, int y) {
    return picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width_px) +
                          static_cast<std::size_t>(x)];
}

}  // namespace

IndexedImage crop(const IndexedImage& picture, Square square) {
    if (square.side_px <= 0 || square.left_px < 0 || square.top_px < 0 ||
        square.left_px + square.side_px > picture.width_px || square.top_px + square.side_px > picture.height_px) {
        throw std::out_of_range("the icon's square does not lie on the picture");
    }
    IndexedImage out = blank_like(picture, square.side_px, square.side_px);
    for (int y = square.top_px; y < square.top_px + square.side_px; ++y) {
        for (int x = square.left_px; x < square.left_px + square.side_px; ++x) out.pixels.push_back(pixel_at(picture, x, y));
    }
    return out;
}

IndexedImage scaled_icon(const IndexedImage& picture, int side_px) {
    IndexedImage out = blank_like(picture, side_px, side_px);
    const std::vector<int> columns = scaling::nearest_sources(picture.width_px, side_px);
    const std::vector<int> rows = scaling::nearest_sources(picture.height_px, side_px);
    for (const int y : rows) {
        for (const int x : columns) out.pixels.push_back(pixel_at(picture, x, y));
    }
    return out;
}

void write_png_in_place(const std::filesystem::path& path, const IndexedImage& picture) {
    std::filesystem::create_directories(path.parent_path());
    image_tool::write_png_file(path, picture);
}

}  // namespace torveld::tools
