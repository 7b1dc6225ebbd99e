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

// A graphics pixel's colour number: only the low four bits select a colour,
// as on the four bit planes.
std::uint8_t colour_number(std::uint8_t pixel) { return static_cast<std::uint8_t>(pixel & 0x0F); }

// Draws one row of a text cell, 9 pixels, at `out`: bits is the glyph's row.
void draw_text_cell_row(const platform::TextCell& cell, std::uint8_t bits, bool blink_visible, std::uint8_t* out) {
    const auto foreground = static_cast<std::uint8_t>(cell.foreground % 16);
    const auto background = static_cast<std::uint8_t>(cell.background % 8);
    // A blinking character in its hidden phase leaves only the background.
    if (cell.foreground >= 16 && !blink_visible) bits = 0;
    // The line-drawing characters run on into the ninth column so that their
    // lines join; every other glyph leaves it in the background.
    const bool extends = cell.code >= line_graphics_first && cell.code <= line_graphics_last;
    for (int x = 0; x < glyph_width_px; ++x) out[x] = (bits & (0x80 >> x)) != 0 ? foreground : background;
    out[glyph_width_px] = extends && (bits & 1) != 0 ? foreground : background;
}

// Draws a whole text cell of 9 x 16 pixels with its top-left corner at `out`,
// its glyph looked up once.
void draw_text_cell(const platform::TextCell& cell, bool blink_visible, std::uint8_t* out, std::size_t stride_px) {
    const std::span<const std::uint8_t> rows = glyph(cell.code, text_glyph_rows);
    for (std::size_t y = 0; y < text_glyph_rows; ++y) draw_text_cell_row(cell, rows[y], blink_visible, out + y * stride_px);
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
            const platform::TextCell& cell = frame.cell(row, column);
            draw_text_cell_row(cell, glyph(cell.code, text_glyph_rows)[static_cast<std::size_t>(y % text_glyph_rows)],
                               blink_visible, out.data() + static_cast<std::ptrdiff_t>((column - 1) * text_cell_width_px));
        }
        return;
    }
    const auto width = static_cast<std::size_t>(frame.width_px);
    const std::uint8_t* from = frame.pixels.data() + static_cast<std::size_t>(y) * width;
    std::transform(from, from + width, out.begin(), colour_number);
}

IndexedImage render_frame(const platform::Frame& frame, bool blink_visible) {
    const Size size = picture_size(frame);
    IndexedImage image;
    image.width_px = size.width_px;
    image.height_px = size.height_px;
    const auto width = static_cast<std::size_t>(size.width_px);
    image.pixels.resize(width * static_cast<std::size_t>(size.height_px));
    if (frame.is_text()) {
        // Cell by cell, each glyph looked up once.
        for (int row = 1; row <= frame.rows; ++row) {
            for (int column = 1; column <= frame.columns; ++column) {
                const std::size_t offset = static_cast<std::size_t>((row - 1) * text_glyph_rows) * width +
                                           static_cast<std::size_t>((column - 1) * text_cell_width_px);
                draw_text_cell(frame.cell(row, column), blink_visible, image.pixels.data() + offset, width);
            }
        }
    } else {
        std::transform(frame.pixels.begin(), frame.pixels.end(), image.pixels.begin(), colour_number);
    }
    image.palette = frame.palette;
    return image;
}

}  // namespace torveld::vga
