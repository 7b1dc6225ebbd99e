// A stand-in for the rasteriser until the real one with its glyphs is in:
// text cells become solid blocks (a non-blank character as a block of the
// foreground colour inside its cell, everything else the background colour);
// the graphics modes give their own pixels.
#include <algorithm>
#include <cstddef>

#include "platform/vga/rasterise.h"

namespace torveld::platform::vga {

namespace {

bool is_blank(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }

void fill_cell(IndexedImage& image, int x0, int y0, int cell_height_px, const TextCell& cell, bool blink_visible) {
    const auto background = static_cast<std::uint8_t>(cell.background % 8);
    const auto foreground = static_cast<std::uint8_t>(cell.foreground % 16);
    // A blinking character in its hidden phase shows only its background.
    const bool shows_character = !is_blank(cell.code) && (cell.foreground < 16 || blink_visible);
    for (int y = 0; y < cell_height_px; ++y) {
        for (int x = 0; x < text_cell_width_px; ++x) {
            const bool inside = x >= 1 && x <= 6 && y >= 2 && y < cell_height_px - 2;
            image.pixels[static_cast<std::size_t>((y0 + y) * image.width_px + x0 + x)] =
                shows_character && inside ? foreground : background;
        }
    }
}

}  // namespace

IndexedImage render_frame(const Frame& frame, bool blink_visible) {
    IndexedImage image;
    image.palette = frame.palette;
    if (!frame.is_text()) {
        image.width_px = frame.width_px;
        image.height_px = frame.height_px;
        image.pixels = frame.pixels;
        return image;
    }
    const int columns = std::max(1, frame.columns);
    image.width_px = columns * text_cell_width_px;
    image.height_px = frame.rows * frame.cell_height_px;
    image.pixels.assign(static_cast<std::size_t>(image.width_px) * static_cast<std::size_t>(image.height_px), 0);
    for (int row = 1; row <= frame.rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            fill_cell(image, (column - 1) * text_cell_width_px, (row - 1) * frame.cell_height_px,
                      frame.cell_height_px, frame.cell(row, column), blink_visible);
        }
    }
    return image;
}

}  // namespace torveld::platform::vga
