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

// Draws row y (0 to 15) of one text cell, 9 pixels, at `out`.
void draw_text_cell_row(const platform::TextCell& cell, int y, bool blink_visible, std::uint8_t* out) {
    const auto foreground = static_cast<std::uint8_t>(cell.foreground % 16);
    const auto background = static_cast<std::uint8_t>(cell.background % 8);
    // A blinking character in its hidden phase leaves only the background.
    const bool hidden = cell.foreground >= 16 && !blink_visible;
    // The line-drawing characters run on into the ninth column so that their
    // lines join; every other glyph leaves it in the background.
    const bool extends = cell.code >= line_graphics_first && cell.code <= line_graphics_last;
    const std::uint8_t bits = hidden ? 0 : glyph(cell.code, text_glyph_rows)[static_cast<std::size_t>(y)];
    for (int x = 0; x < glyph_width_px; ++x) out[x] = (bits & (0x80 >> x)) != 0 ? foreground : background;
    out[glyph_width_px] = extends && (bits & 1) != 0 ? foreground : background;
}

}  // namespace

bool frame_blinks(const platform::Frame& frame) {
    return frame.is_text() &&
           std::any_of(frame.cells.begin(), frame.cells.end(), [](const platform::TextCell& c) { return c.foreground >= 16; });
}

Size picture_size(const platform::Frame& frame) {
    if (frame.is_text()) {
        if (frame.columns <= 0 || frame.rows <= 0 ||
            frame.cells.size() != static_cast<std::size_t>(frame.columns) * static_cast<std::size_t>(frame.rows)) {
            bad_frame("text cells do not match " + std::to_string(frame.columns) + " x " + std::to_string(frame.rows));
        }
        return {frame.columns * text_cell_width_px, frame.rows * text_glyph_rows};
    }
    if (frame.width_px <= 0 || frame.height_px <= 0 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width_px) * static_cast<std::size_t>(frame.height_px)) {
        bad_frame("pixels do not match " + std::to_string(frame.width_px) + " x " + std::to_string(frame.height_px));
    }
    return {frame.width_px, frame.height_px};
}

void render_row(const platform::Frame& frame, int y, bool blink_visible, std::span<std::uint8_t> out) {
    if (frame.is_text()) {
        const int row = y / text_glyph_rows + 1;
        for (int column = 1; column <= frame.columns; ++column) {
            draw_text_cell_row(frame.cell(row, column), y % text_glyph_rows, blink_visible,
                               out.data() + static_cast<std::ptrdiff_t>((column - 1) * text_cell_width_px));
        }
        return;
    }
    // Only the low four bits select a colour, as on the four bit planes.
    const auto width = static_cast<std::size_t>(frame.width_px);
    const std::uint8_t* from = frame.pixels.data() + static_cast<std::size_t>(y) * width;
    std::transform(from, from + width, out.begin(), [](std::uint8_t p) { return static_cast<std::uint8_t>(p & 0x0F); });
}

IndexedImage render_frame(const platform::Frame& frame, bool blink_visible) {
    const Size size = picture_size(frame);
    IndexedImage image;
    image.width_px = size.width_px;
    image.height_px = size.height_px;
    const auto width = static_cast<std::size_t>(size.width_px);
    image.pixels.resize(width * static_cast<std::size_t>(size.height_px));
    for (int y = 0; y < size.height_px; ++y) {
        render_row(frame, y, blink_visible, std::span(image.pixels).subspan(static_cast<std::size_t>(y) * width, width));
    }
    image.palette = frame.palette;
    return image;
}

}  // namespace torveld::vga
