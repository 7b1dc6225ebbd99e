#include "pc/vga/rasterise.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "pc/vga/font.h"

namespace torveld::vga {

namespace {

constexpr int text_glyph_rows = 16;
constexpr int glyph_width_px = 8;
constexpr std::uint8_t line_graphics_first = 0xC0;
constexpr std::uint8_t line_graphics_last = 0xDF;

[[noreturn]] void bad_frame(const std::string& what) { throw std::invalid_argument("render_frame: " + what); }

// Draws one text cell of 9 x 16 pixels with its top-left corner at `out`.
void draw_text_cell(const platform::TextCell& cell, bool blink_visible, std::uint8_t* out, int stride_px) {
    const auto foreground = static_cast<std::uint8_t>(cell.foreground % 16);
    const auto background = static_cast<std::uint8_t>(cell.background % 8);
    // A blinking character in its hidden phase leaves only the background.
    const bool hidden = cell.foreground >= 16 && !blink_visible;
    // The line-drawing characters run on into the ninth column so that their
    // lines join; every other glyph leaves it in the background.
    const bool extends = cell.code >= line_graphics_first && cell.code <= line_graphics_last;
    const std::span<const std::uint8_t> rows = glyph(cell.code, text_glyph_rows);
    for (int y = 0; y < text_glyph_rows; ++y) {
        const std::uint8_t bits = hidden ? 0 : rows[static_cast<std::size_t>(y)];
        std::uint8_t* line = out + static_cast<std::ptrdiff_t>(y) * stride_px;
        for (int x = 0; x < glyph_width_px; ++x) line[x] = (bits & (0x80 >> x)) != 0 ? foreground : background;
        line[glyph_width_px] = extends && (bits & 1) != 0 ? foreground : background;
    }
}

IndexedImage render_text(const platform::Frame& frame, bool blink_visible) {
    if (frame.columns <= 0 || frame.rows <= 0 ||
        frame.cells.size() != static_cast<std::size_t>(frame.columns) * static_cast<std::size_t>(frame.rows)) {
        bad_frame("text cells do not match " + std::to_string(frame.columns) + " x " + std::to_string(frame.rows));
    }
    IndexedImage image;
    image.width_px = frame.columns * text_cell_width_px;
    image.height_px = frame.rows * text_glyph_rows;
    image.pixels.resize(static_cast<std::size_t>(image.width_px) * static_cast<std::size_t>(image.height_px));
    for (int row = 1; row <= frame.rows; ++row) {
        for (int column = 1; column <= frame.columns; ++column) {
            const std::size_t offset = static_cast<std::size_t>((row - 1) * text_glyph_rows) * image.width_px +
                                       static_cast<std::size_t>((column - 1) * text_cell_width_px);
            draw_text_cell(frame.cell(row, column), blink_visible, image.pixels.data() + offset, image.width_px);
        }
    }
    return image;
}

IndexedImage render_graphics(const platform::Frame& frame) {
    if (frame.width_px <= 0 || frame.height_px <= 0 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width_px) * static_cast<std::size_t>(frame.height_px)) {
        bad_frame("pixels do not match " + std::to_string(frame.width_px) + " x " + std::to_string(frame.height_px));
    }
    IndexedImage image;
    image.width_px = frame.width_px;
    image.height_px = frame.height_px;
    image.pixels.resize(frame.pixels.size());
    // Only the low four bits select a colour, as on the four bit planes.
    std::transform(frame.pixels.begin(), frame.pixels.end(), image.pixels.begin(),
                   [](std::uint8_t p) { return static_cast<std::uint8_t>(p & 0x0F); });
    return image;
}

}  // namespace

bool frame_blinks(const platform::Frame& frame) {
    return frame.is_text() &&
           std::any_of(frame.cells.begin(), frame.cells.end(), [](const platform::TextCell& c) { return c.foreground >= 16; });
}

IndexedImage render_frame(const platform::Frame& frame, bool blink_visible) {
    IndexedImage image = frame.is_text() ? render_text(frame, blink_visible) : render_graphics(frame);
    image.palette = frame.palette;
    return image;
}

}  // namespace torveld::vga
