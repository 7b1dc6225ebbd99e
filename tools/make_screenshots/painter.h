// Thin helpers over the system's own drawing and text services, for drawing
// the two screenshots of the advertised game in screen mode 9: boxes, lines,
// fills and paths through Drawing, text through Screen, and small sprites put
// with the classic mask-and-picture pair of put_block calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/services.h"

namespace torveld::screenshots {

// A small picture drawn as text: '.' is transparent, '0' to '9' and 'a' to 'f'
// are the colours 0 to 15.
struct Sprite {
    std::vector<std::string_view> rows;
    [[nodiscard]] int width() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }
    [[nodiscard]] int height() const { return static_cast<int>(rows.size()); }
};

// A small fixed generator for scattering details, so the pictures come out
// the same on every build.
class Scatter {
public:
    explicit Scatter(std::uint32_t seed) : state_(seed) {}
    // A number from 0 to n - 1.
    int next(int n);

private:
    std::uint32_t state_;
};

class Painter {
public:
    explicit Painter(Services& sv) : sv_(sv) {}

    void box(int x0, int y0, int x1, int y1, int colour);
    void frame(int x0, int y0, int x1, int y1, int colour);
    void line(int x0, int y0, int x1, int y1, int colour);
    void pixel(int x, int y, int colour);
    // Paints from (x, y) up to pixels of the border colour.
    void fill(int x, int y, int paint, int border);
    // Moves the GraphicsCursor to (x, y) without drawing, then draws the path.
    void path(int x, int y, std::string_view commands);
    // Text at a 1-based row and column in the colour, not ending the line.
    void text(int row, int column, std::string_view words, int colour);

    // Draws the sprite with its upper-left pixel at (x, y): its mask is put
    // with AND, clearing the sprite's pixels, then its picture with OR.
    void sprite(int x, int y, const Sprite& picture);
    // Combines a width x height block of one colour with the screen.
    void block(int x, int y, int width, int height, int colour, PutAction action);

    [[nodiscard]] std::uint8_t at(int x, int y) const { return sv_.screen.state().pixel(x, y); }

private:
    void move_to(int x, int y);
    // Writes the block into the ImageBuffer at offset and puts it.
    void put(int x, int y, const BlockPixels& picture, std::size_t offset, PutAction action);

    Services& sv_;
};

}  // namespace torveld::screenshots
