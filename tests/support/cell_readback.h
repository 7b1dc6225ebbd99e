// What a text-cell picture shows at each of the screen's pixels, read back
// from its cells: the quarter of the cell that covers the pixel, in the
// foreground where the cell's character draws that quarter, else in the
// background. A cell holding a character other than a block shows its
// background. Used to measure how much of a drawing's fine lines a grid of
// cells keeps in place, for our cells and a peer's alike.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/frame.h"
#include "backends/terminal/cell_chooser.h"
#include "backends/terminal/compose.h"

namespace torveld::test {

// The pixel edges of n parts of a length, as the terminal's sampling cuts it.
inline std::vector<int> part_edges(int pixels, int parts) {
    std::vector<int> edges(static_cast<std::size_t>(parts) + 1);
    for (int i = 0; i <= parts; ++i) edges[static_cast<std::size_t>(i)] = i * pixels / parts;
    return edges;
}

// The part that holds a pixel.
inline int part_of(const std::vector<int>& edges, int pixel) {
    int part = 0;
    while (part + 2 < static_cast<int>(edges.size()) && edges[static_cast<std::size_t>(part) + 1] <= pixel) ++part;
    return part;
}

// One cell as a peer shows it: its character and its two colours.
struct ShownCell {
    std::string_view glyph;
    platform::Rgb foreground;
    platform::Rgb background;
};

// The share of the frame's pixels of one colour that the cells show in that
// colour where they are (the nearest of the frame's sixteen colours to what
// the quarter shows), for a picture of columns x rows cells covering the
// frame. cell(row, column) gives each cell.
inline double share_kept_in_place(const platform::Frame& frame, int colour, int columns, int rows,
                                  const std::function<ShownCell(int, int)>& cell) {
    const std::vector<int> xs = part_edges(frame.width_px, 2 * columns);
    const std::vector<int> ys = part_edges(frame.height_px, 2 * rows);
    const auto nearest = [&frame](platform::Rgb c) {
        int best = 0;
        int best_distance = -1;
        for (int i = 0; i < 16; ++i) {
            const platform::Rgb p = frame.palette[static_cast<std::size_t>(i)];
            const int d = (p.r - c.r) * (p.r - c.r) + (p.g - c.g) * (p.g - c.g) + (p.b - c.b) * (p.b - c.b);
            if (best_distance < 0 || d < best_distance) {
                best = i;
                best_distance = d;
            }
        }
        return best;
    };
    std::size_t total = 0;
    std::size_t kept = 0;
    std::vector<int> column_of(static_cast<std::size_t>(frame.width_px));
    for (int x = 0; x < frame.width_px; ++x) column_of[static_cast<std::size_t>(x)] = part_of(xs, x);
    for (int y = 0; y < frame.height_px; ++y) {
        const int half_row = part_of(ys, y);
        for (int x = 0; x < frame.width_px; ++x) {
            if (frame.pixel(x, y) != colour) continue;
            ++total;
            const int half_column = column_of[static_cast<std::size_t>(x)];
            const ShownCell c = cell(half_row / 2, half_column / 2);
            const int quarter = 2 * (half_row % 2) + half_column % 2;
            const int mask = platform::terminal::quarter_mask(c.glyph);
            const bool foreground = mask >= 0 && ((mask >> quarter) & 1) != 0;
            if (nearest(foreground ? c.foreground : c.background) == colour) ++kept;
        }
    }
    return total == 0 ? 0.0 : static_cast<double>(kept) / static_cast<double>(total);
}

// The same for a grid of ours, its picture where picture_area puts it.
inline double share_kept_in_place(const platform::Frame& frame, int colour, const platform::terminal::CellGrid& grid,
                                  const platform::terminal::PictureArea& area) {
    return share_kept_in_place(frame, colour, area.columns, area.rows, [&](int row, int column) {
        const platform::terminal::TerminalCell& c = grid.at(area.top + row, area.left + column);
        return ShownCell{c.glyph, c.style.foreground, c.style.background};
    });
}

}  // namespace torveld::test
