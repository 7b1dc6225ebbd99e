// The picture scaled by nearest sampling, as 32-bit 0x00RRGGBB words: the
// reference that the program's scaler (scaling::scale_covering) is held to
// where it must give nearest sampling's very pixels, and measured against in the benchmarks. The program itself
// samples through scaling::nearest_sources.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scaling/nearest_scale.h"
#include "pc/vga/image.h"

namespace torveld::test {

// The picture's colour numbers through its palette, scaled to `size`, into
// `pixels`: size.height_px rows of `pitch_px` words each (pitch_px >=
// size.width_px). Nothing for an empty picture or size.
inline void scale_nearest(const vga::IndexedImage& image, scaling::Size size, std::uint32_t* pixels,
                          std::size_t pitch_px) {
    if (size.width_px <= 0 || size.height_px <= 0 || image.width_px <= 0 || image.height_px <= 0) return;
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const platform::Rgb c = image.palette[i];
        colours[i] = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    }
    const std::vector<int> columns = scaling::nearest_sources(image.width_px, size.width_px);
    const std::vector<int> rows = scaling::nearest_sources(image.height_px, size.height_px);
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
        for (int x = 0; x < size.width_px; ++x) row[x] = colours[source[columns[static_cast<std::size_t>(x)]] & 0x0F];
    }
}

}  // namespace torveld::test
