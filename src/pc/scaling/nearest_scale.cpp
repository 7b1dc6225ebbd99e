#include "pc/scaling/nearest_scale.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace torveld::scaling {

namespace {

std::array<std::uint32_t, 16> window_colours(const vga::IndexedImage& image) {
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const platform::Rgb c = image.palette[i];
        colours[i] = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    }
    return colours;
}

}  // namespace

std::vector<int> nearest_sources(int source_px, int destination_px) {
    std::vector<int> sources(static_cast<std::size_t>(std::max(destination_px, 0)));
    if (source_px <= 0 || destination_px <= 0) return sources;
    const auto source = static_cast<std::uint64_t>(source_px);
    const auto destination = static_cast<std::uint64_t>(destination_px);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // The centre of window pixel i is at (i + 1/2) * source / destination.
        const std::uint64_t index = (2 * i + 1) * source / (2 * destination);
        sources[i] = std::min(static_cast<int>(index), source_px - 1);
    }
    return sources;
}

void scale_nearest(const vga::IndexedImage& image, Size size, std::uint32_t* pixels, std::size_t pitch_px) {
    if (size.width_px <= 0 || size.height_px <= 0 || image.width_px <= 0 || image.height_px <= 0) return;
    const std::array<std::uint32_t, 16> colours = window_colours(image);
    const std::vector<int> columns = nearest_sources(image.width_px, size.width_px);
    const std::vector<int> rows = nearest_sources(image.height_px, size.height_px);
    const std::size_t row_bytes = static_cast<std::size_t>(size.width_px) * sizeof(std::uint32_t);
    for (int y = 0; y < size.height_px; ++y) {
        std::uint32_t* row = pixels + static_cast<std::size_t>(y) * pitch_px;
        // A picture row that the row above already shows is copied from it.
        if (y > 0 && rows[static_cast<std::size_t>(y)] == rows[static_cast<std::size_t>(y) - 1]) {
            std::memcpy(row, row - pitch_px, row_bytes);
            continue;
        }
        const std::uint8_t* source =
            image.pixels.data() + static_cast<std::size_t>(rows[static_cast<std::size_t>(y)]) * image.width_px;
        for (int x = 0; x < size.width_px; ++x) {
            row[x] = colours[source[columns[static_cast<std::size_t>(x)]] & 0x0F];
        }
    }
}

}  // namespace torveld::scaling
