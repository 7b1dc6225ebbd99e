#include "painter.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace torveld::screenshots {

namespace {

Point point_at(int x, int y) { return Point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; }

int colour_of(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw std::invalid_argument("sprite colour must be 0-9 or a-f");
}

// The two halves of a sprite's block area in the ImageBuffer.
constexpr std::size_t mask_offset = 0;
constexpr std::size_t picture_offset = ImageBuffer::bytes / 2;

}  // namespace

int Scatter::next(int n) {
    // xorshift32: small, and the same everywhere.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<int>(state_ % static_cast<std::uint32_t>(n));
}

void Painter::box(int x0, int y0, int x1, int y1, int colour) {
    sv_.drawing.line(point_at(x0, y0), point_at(x1, y1), colour, LineForm::filled_box);
}

void Painter::frame(int x0, int y0, int x1, int y1, int colour) {
    sv_.drawing.line(point_at(x0, y0), point_at(x1, y1), colour, LineForm::outline_box);
}

void Painter::line(int x0, int y0, int x1, int y1, int colour) {
    sv_.drawing.line(point_at(x0, y0), point_at(x1, y1), colour, LineForm::straight);
}

void Painter::pixel(int x, int y, int colour) { sv_.drawing.set_pixel(point_at(x, y), colour); }

void Painter::fill(int x, int y, int paint, int border) { sv_.drawing.flood_fill(point_at(x, y), paint, border); }

void Painter::move_to(int x, int y) {
    const GraphicsCursor cursor = sv_.screen.state().graphics_cursor;
    std::string moves;
    const int dx = x - cursor.x;
    const int dy = y - cursor.y;
    if (dx != 0) moves += (dx > 0 ? "BR" : "BL") + std::to_string(std::abs(dx));
    if (dy != 0) moves += (dy > 0 ? "BD" : "BU") + std::to_string(std::abs(dy));
    if (!moves.empty()) sv_.drawing.draw_path(moves);
}

void Painter::path(int x, int y, std::string_view commands) {
    move_to(x, y);
    sv_.drawing.draw_path(commands);
}

void Painter::text(int row, int column, std::string_view words, int colour) {
    sv_.screen.set_color(colour);
    sv_.screen.locate(row, column);
    sv_.screen.print_text(words, false);
}

void Painter::put(int x, int y, const BlockPixels& picture, std::size_t offset, PutAction action) {
    const std::vector<std::uint8_t> bytes = encode_image_block(picture);
    const std::span<std::uint8_t> buffer = sv_.images.image_buffer().data();
    if (bytes.size() > buffer.size() - offset) throw std::length_error("block too large for the ImageBuffer");
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
    sv_.images.put_block(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), offset, action);
}

void Painter::sprite(int x, int y, const Sprite& picture) {
    BlockPixels mask{picture.width(), picture.height(), {}};
    BlockPixels colours{picture.width(), picture.height(), {}};
    for (const std::string_view row : picture.rows) {
        for (const char c : row) {
            const bool transparent = c == '.';
            mask.pixels.push_back(transparent ? 15 : 0);
            colours.pixels.push_back(static_cast<std::uint8_t>(transparent ? 0 : colour_of(c)));
        }
    }
    put(x, y, mask, mask_offset, PutAction::and_colours);
    put(x, y, colours, picture_offset, PutAction::or_colours);
}

void Painter::block(int x, int y, int width, int height, int colour, PutAction action) {
    const BlockPixels uniform{width, height,
                              std::vector<std::uint8_t>(static_cast<std::size_t>(width * height),
                                                        static_cast<std::uint8_t>(colour))};
    put(x, y, uniform, mask_offset, action);
}

}  // namespace torveld::screenshots
