// The graphics modes on a terminal: pixels as upper-half blocks, and printed
// characters that are still intact as characters.
#include "backends/terminal/compose_graphics.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "pc/charset/cp437.h"
#include "pc/vga/font.h"
#include "backends/terminal/compose.h"

namespace torveld::platform::terminal {

namespace {

constexpr std::string_view upper_half_block = "▀";
constexpr int glyph_width_px = 8;

// The pixel edges of the picture's cells along one axis: cell i covers
// [edges[i], edges[i + 1]), never empty.
std::vector<int> cell_edges(int pixels, int cells) {
    std::vector<int> edges(static_cast<std::size_t>(cells) + 1);
    for (int i = 0; i <= cells; ++i) edges[static_cast<std::size_t>(i)] = i * pixels / cells;
    // More cells than pixels: a cell samples the pixel it starts on.
    for (int i = 0; i < cells; ++i) {
        auto& end = edges[static_cast<std::size_t>(i) + 1];
        end = std::max(end, std::min(edges[static_cast<std::size_t>(i)] + 1, pixels));
    }
    return edges;
}

// The cell whose range holds the pixel.
int cell_of(const std::vector<int>& edges, int pixel) {
    const auto it = std::upper_bound(edges.begin(), edges.end(), pixel);
    return std::clamp(static_cast<int>(it - edges.begin()) - 1, 0, static_cast<int>(edges.size()) - 2);
}

// The colour that covers most of a box of pixels (on a tie, the lower colour
// number). Never a mixture: a mixed colour would be none of the sixteen, and
// the blank band behind printed text would bleed grey into the cells beside it.
Rgb box_colour(const Frame& frame, int x0, int x1, int y0, int y1) {
    std::array<int, 16> counts{};
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = &frame.pixels[static_cast<std::size_t>(y * frame.width_px)];
        for (int x = x0; x < x1; ++x) ++counts[row[x] & 15u];
    }
    const auto most = std::max_element(counts.begin(), counts.end());
    return frame.palette[static_cast<std::size_t>(most - counts.begin())];
}

TerminalCell half_block(Rgb upper, Rgb lower) {
    // Both halves alike: a blank in that colour says the same in fewer bytes.
    if (upper == lower) return {" ", {upper, upper, false, false}};
    return {upper_half_block, {upper, lower, false, false}};
}

struct Sampling {
    PictureArea area;
    std::vector<int> x_edges;       // per picture column
    std::vector<int> y_half_edges;  // per half row: two per picture row
};

void draw_pixels(const Frame& frame, const Sampling& s, CellGrid& grid) {
    for (int row = 0; row < s.area.rows; ++row) {
        const auto upper = static_cast<std::size_t>(2 * row);
        for (int column = 0; column < s.area.columns; ++column) {
            const auto c = static_cast<std::size_t>(column);
            const Rgb top = box_colour(frame, s.x_edges[c], s.x_edges[c + 1], s.y_half_edges[upper],
                                       s.y_half_edges[upper + 1]);
            const Rgb bottom = box_colour(frame, s.x_edges[c], s.x_edges[c + 1], s.y_half_edges[upper + 1],
                                          s.y_half_edges[upper + 2]);
            grid.at(s.area.top + row, s.area.left + column) = half_block(top, bottom);
        }
    }
}

// Shows printed characters that are still intact. Every picture cell whose
// centre lies in such a text cell becomes a blank in colour 0, so no half
// blocks of the glyph are left beside the character; the character itself
// goes to the cell that holds the text cell's middle. Where two text cells
// share that cell (a terminal with fewer rows than the screen has text rows)
// the one whose middle lies nearer the cell's middle is shown.
void draw_intact_text(const Frame& frame, const Sampling& s, CellGrid& grid) {
    const int height = frame.cell_height_px;
    std::vector<bool> intact(static_cast<std::size_t>(frame.columns * frame.rows), false);
    for (int row = 1; row <= frame.rows; ++row) {
        for (int column = 1; column <= frame.columns; ++column) {
            const auto index = static_cast<std::size_t>((row - 1) * frame.columns + (column - 1));
            const PrintedGlyph& p = frame.printed[index];
            if (p.code == PrintedGlyph::none) continue;
            intact[index] = cell_holds_glyph(frame, row, column, static_cast<std::uint8_t>(p.code), p.colour);
        }
    }
    const auto centre_x = [&s](int column) {
        const auto c = static_cast<std::size_t>(column);
        return (s.x_edges[c] + s.x_edges[c + 1]) / 2;
    };
    const auto centre_y = [&s](int row) {
        const auto r = static_cast<std::size_t>(2 * row);
        return (s.y_half_edges[r] + s.y_half_edges[r + 2]) / 2;
    };
    const TerminalCell blank{" ", {frame.palette[0], frame.palette[0], false, false}};
    for (int row = 0; row < s.area.rows; ++row) {
        for (int column = 0; column < s.area.columns; ++column) {
            const int text_row = std::min(centre_y(row) / height, frame.rows - 1);
            const int text_column = std::min(centre_x(column) / glyph_width_px, frame.columns - 1);
            if (intact[static_cast<std::size_t>(text_row * frame.columns + text_column)]) {
                grid.at(s.area.top + row, s.area.left + column) = blank;
            }
        }
    }
    std::vector<int> best_distance(static_cast<std::size_t>(s.area.columns * s.area.rows), INT_MAX);
    for (int row = 0; row < frame.rows; ++row) {
        for (int column = 0; column < frame.columns; ++column) {
            const auto index = static_cast<std::size_t>(row * frame.columns + column);
            if (!intact[index]) continue;
            const int middle_x = column * glyph_width_px + (glyph_width_px - 1) / 2;
            const int middle_y = row * height + (height - 1) / 2;
            const int cell_column = cell_of(s.x_edges, middle_x);
            const int cell_row = cell_of(s.y_half_edges, middle_y) / 2;
            const int distance = std::abs(centre_y(cell_row) - middle_y) + std::abs(centre_x(cell_column) - middle_x);
            int& best = best_distance[static_cast<std::size_t>(cell_row * s.area.columns + cell_column)];
            if (distance >= best) continue;
            best = distance;
            const PrintedGlyph& p = frame.printed[index];
            grid.at(s.area.top + cell_row, s.area.left + cell_column) = {
                charset::cp437_to_utf8(static_cast<std::uint8_t>(p.code)),
                {frame.palette[p.colour & 15u], frame.palette[0], false, false}};
        }
    }
}

}  // namespace

bool cell_holds_glyph(const Frame& frame, int row, int column, std::uint8_t code, std::uint8_t colour) {
    const int height = frame.cell_height_px;
    const std::span<const std::uint8_t> bits = vga::glyph(code, height);
    const int x0 = (column - 1) * glyph_width_px;
    const int y0 = (row - 1) * height;
    if (x0 + glyph_width_px > frame.width_px || y0 + height > frame.height_px) return false;
    for (int dy = 0; dy < height; ++dy) {
        const std::uint8_t line = dy < static_cast<int>(bits.size()) ? bits[static_cast<std::size_t>(dy)] : 0;
        for (int dx = 0; dx < glyph_width_px; ++dx) {
            const std::uint8_t expected = (line & (0x80 >> dx)) != 0 ? colour : 0;
            if (frame.pixel(x0 + dx, y0 + dy) != expected) return false;
        }
    }
    return true;
}

CellGrid compose_graphics(const Frame& frame, int terminal_columns, int terminal_rows) {
    CellGrid grid(terminal_columns, terminal_rows);
    // A frame whose stores do not match its size cannot be read safely.
    if (frame.width_px <= 0 || frame.height_px <= 0 || frame.columns <= 0 || frame.rows <= 0 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width_px * frame.height_px)) {
        return grid;
    }
    Sampling s;
    s.area = picture_area(frame.columns, terminal_columns, terminal_rows);
    s.x_edges = cell_edges(frame.width_px, s.area.columns);
    s.y_half_edges = cell_edges(frame.height_px, 2 * s.area.rows);
    draw_pixels(frame, s, grid);
    if (frame.printed.size() == static_cast<std::size_t>(frame.columns * frame.rows)) draw_intact_text(frame, s, grid);
    return grid;
}

}  // namespace torveld::platform::terminal
