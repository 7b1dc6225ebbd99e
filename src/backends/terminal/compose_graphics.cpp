// The graphics modes on a terminal: pixels as upper-half blocks, and printed
// characters that are still intact as characters.
#include "backends/terminal/compose_graphics.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pc/charset/cp437.h"
#include "pc/vga/font.h"
#include "backends/terminal/cell_chooser.h"
#include "backends/terminal/compose.h"

namespace torveld::platform::terminal {

namespace {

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

// The pixel edges of n halves along one axis, i * pixels / n: where there
// are more halves than pixels, some are empty, and sample the pixel they
// start on (quarter_counts).
std::vector<int> half_edges(int pixels, int halves) {
    std::vector<int> edges(static_cast<std::size_t>(halves) + 1);
    for (int i = 0; i <= halves; ++i) {
        edges[static_cast<std::size_t>(i)] =
            static_cast<int>(std::int64_t{i} * pixels / std::max(halves, 1));
    }
    return edges;
}

// How many pixels of each colour each quarter of a cell holds: the cell's
// box split in two along each axis at the half edges, an empty half taking
// the pixel it starts on.
QuarterCounts quarter_counts(const std::vector<std::uint8_t>& pixels, int width_px, int height_px, const int* xs,
                             const int* ys) {
    QuarterCounts counts{};
    const auto end = [](const int* edges, int half, int size) {
        return std::max(edges[half + 1], std::min(edges[half] + 1, size));
    };
    for (int half_y = 0; half_y < 2; ++half_y) {
        for (int y = ys[half_y]; y < end(ys, half_y, height_px); ++y) {
            const std::uint8_t* row = &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_px)];
            for (int half_x = 0; half_x < 2; ++half_x) {
                auto& quarter = counts[static_cast<std::size_t>(2 * half_y + half_x)];
                for (int x = xs[half_x]; x < end(xs, half_x, width_px); ++x) ++quarter[row[x] & 15u];
            }
        }
    }
    return counts;
}

// The one colour of a cell whose every pixel quarter_counts would count has
// it (most cells of a picture shown on many cells), else -1: such a cell is a
// blank of that colour, as choose_cell makes it, without counting its
// quarters.
int one_colour(const std::vector<std::uint8_t>& pixels, int width_px, int height_px, const int* xs, const int* ys) {
    const int x0 = xs[0];
    const int x1 = std::max(xs[2], std::min(xs[1] + 1, width_px));
    const int y1 = std::max(ys[2], std::min(ys[1] + 1, height_px));
    // An empty first half samples the pixel it starts on, which lies in the box.
    const int colour = pixels[static_cast<std::size_t>(ys[0]) * static_cast<std::size_t>(width_px) + static_cast<std::size_t>(x0)] & 15;
    for (int y = ys[0]; y < y1; ++y) {
        const std::uint8_t* row = &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_px)];
        for (int x = x0; x < x1; ++x) {
            if ((row[x] & 15) != colour) return -1;
        }
    }
    return colour;
}

TerminalCell cell_of_choice(const Frame& frame, const CellChoice& choice) {
    const Rgb foreground = frame.palette[choice.foreground];
    const Rgb background = frame.palette[choice.background];
    // One colour: a blank in it says the same in fewer bytes.
    if (choice.mask == 0 || foreground == background) return {" ", {background, background, false, false}};
    const ShapeGlyph shape = shape_glyph(choice.mask);
    if (shape.swapped) return {shape.glyph, {background, foreground, false, false}};
    return {shape.glyph, {foreground, background, false, false}};
}

struct Sampling {
    PictureArea area;
    std::vector<int> x_half_edges;  // per half column: two per picture column
    std::vector<int> y_half_edges;  // per half row: two per picture row
    std::vector<int> x_edges;       // per picture column
    std::vector<int> y_edges;       // per picture row
};

void draw_pixels(const Frame& frame, const std::vector<std::uint8_t>& pixels, const Sampling& s, CellShapes shapes,
                 CellGrid& grid) {
    for (int row = 0; row < s.area.rows; ++row) {
        const int* ys = &s.y_half_edges[static_cast<std::size_t>(2 * row)];
        for (int column = 0; column < s.area.columns; ++column) {
            const int* xs = &s.x_half_edges[static_cast<std::size_t>(2 * column)];
            const int only = one_colour(pixels, frame.width_px, frame.height_px, xs, ys);
            const auto colour = static_cast<std::uint8_t>(only);
            const CellChoice choice = only >= 0 ? CellChoice{0, colour, colour}
                                                : choose_cell(quarter_counts(pixels, frame.width_px, frame.height_px, xs, ys), shapes);
            grid.at(s.area.top + row, s.area.left + column) = cell_of_choice(frame, choice);
        }
    }
}

// Which text cells still hold exactly the glyph printed into them.
std::vector<bool> intact_cells(const Frame& frame) {
    std::vector<bool> intact(static_cast<std::size_t>(frame.columns * frame.rows), false);
    for (int row = 1; row <= frame.rows; ++row) {
        for (int column = 1; column <= frame.columns; ++column) {
            const auto index = static_cast<std::size_t>((row - 1) * frame.columns + (column - 1));
            const PrintedGlyph& p = frame.printed[index];
            if (p.code == PrintedGlyph::none) continue;
            intact[index] = cell_holds_glyph(frame, row, column, static_cast<std::uint8_t>(p.code), p.colour);
        }
    }
    return intact;
}

// The pixels with every intact text cell a blank of colour 0, the band
// behind printed text. The text is shown as characters; the picture cells
// beside it that take in some of its pixels (a text row seldom meets the
// terminal's rows) then show the band, not fragments of its glyphs, which the
// chooser would keep as it keeps any thin line.
std::vector<std::uint8_t> without_intact_text(const Frame& frame, const std::vector<bool>& intact) {
    std::vector<std::uint8_t> pixels = frame.pixels;
    const int height = frame.cell_height_px;
    for (int row = 0; row < frame.rows; ++row) {
        for (int column = 0; column < frame.columns; ++column) {
            if (!intact[static_cast<std::size_t>(row * frame.columns + column)]) continue;
            for (int y = row * height; y < (row + 1) * height && y < frame.height_px; ++y) {
                auto* line = &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width_px)];
                std::fill(line + column * glyph_width_px, line + std::min((column + 1) * glyph_width_px, frame.width_px), 0);
            }
        }
    }
    return pixels;
}

// Shows printed characters that are still intact, as terminal text. Every
// picture cell whose centre lies in such a text cell becomes a blank in
// colour 0, so no blocks of the glyph are left beside the characters. The
// characters keep together as text does: a run of them on a text row is
// written in adjacent cells from the cell that holds its first character's
// middle (a picture wider than the screen's text columns spreads the pixels,
// never the letters), and the lines of a block of text rows go on adjacent
// terminal rows from the one that holds its first line's middle (no empty
// rows between them). Where the terminal has fewer rows than the screen has
// text rows, two lines may meet in one row: the character whose middle lies
// nearer the cell's middle is shown.
void draw_intact_text(const Frame& frame, const std::vector<bool>& intact, const Sampling& s, CellGrid& grid) {
    const int height = frame.cell_height_px;
    const auto is_intact = [&](int row, int column) {
        return intact[static_cast<std::size_t>(row * frame.columns + column)];
    };
    const auto centre_x = [&s](int column) {
        const auto c = static_cast<std::size_t>(column);
        return (s.x_edges[c] + s.x_edges[c + 1]) / 2;
    };
    const auto centre_y = [&s](int row) {
        const auto r = static_cast<std::size_t>(row);
        return (s.y_edges[r] + s.y_edges[r + 1]) / 2;
    };
    const TerminalCell blank{" ", {frame.palette[0], frame.palette[0], false, false}};
    for (int row = 0; row < s.area.rows; ++row) {
        for (int column = 0; column < s.area.columns; ++column) {
            const int text_row = std::min(centre_y(row) / height, frame.rows - 1);
            const int text_column = std::min(centre_x(column) / glyph_width_px, frame.columns - 1);
            if (is_intact(text_row, text_column)) grid.at(s.area.top + row, s.area.left + column) = blank;
        }
    }
    std::vector<int> best_distance(static_cast<std::size_t>(s.area.columns * s.area.rows), INT_MAX);
    int previous_cell_row = -1;  // of the text row above, when it holds intact text
    for (int row = 0; row < frame.rows; ++row) {
        const int middle_y = row * height + (height - 1) / 2;
        int cell_row = cell_of(s.y_edges, middle_y);
        bool any = false;
        for (int column = 0; column < frame.columns; ++column) any = any || is_intact(row, column);
        if (!any) {
            previous_cell_row = -1;
            continue;
        }
        if (previous_cell_row >= 0) cell_row = std::min(cell_row, previous_cell_row + 1);
        previous_cell_row = cell_row;
        int cell_column = 0;
        for (int column = 0; column < frame.columns; ++column) {
            if (!is_intact(row, column)) continue;
            const int middle_x = column * glyph_width_px + (glyph_width_px - 1) / 2;
            // A run's first character starts where its middle lies; the
            // others follow it.
            const bool run_goes_on = column > 0 && is_intact(row, column - 1);
            cell_column = run_goes_on ? cell_column + 1 : cell_of(s.x_edges, middle_x);
            if (cell_column >= s.area.columns) continue;
            const int distance = std::abs(centre_y(cell_row) - middle_y) + std::abs(centre_x(cell_column) - middle_x);
            int& best = best_distance[static_cast<std::size_t>(cell_row * s.area.columns + cell_column)];
            if (distance >= best) continue;
            best = distance;
            const PrintedGlyph& p = frame.printed[static_cast<std::size_t>(row * frame.columns + column)];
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

CellGrid compose_graphics(const Frame& frame, int terminal_columns, int terminal_rows, const CellDrawing& drawing) {
    CellGrid grid(terminal_columns, terminal_rows);
    // A frame whose stores do not match its size cannot be read safely.
    if (frame.width_px <= 0 || frame.height_px <= 0 || frame.columns <= 0 || frame.rows <= 0 ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width_px * frame.height_px)) {
        return grid;
    }
    Sampling s;
    s.area = picture_area(frame.columns, terminal_columns, terminal_rows, drawing.cell_px);
    s.x_edges = cell_edges(frame.width_px, s.area.columns);
    s.y_edges = cell_edges(frame.height_px, s.area.rows);
    s.x_half_edges = half_edges(frame.width_px, 2 * s.area.columns);
    s.y_half_edges = half_edges(frame.height_px, 2 * s.area.rows);
    if (frame.printed.size() != static_cast<std::size_t>(frame.columns * frame.rows)) {
        draw_pixels(frame, frame.pixels, s, drawing.shapes, grid);
        return grid;
    }
    const std::vector<bool> intact = intact_cells(frame);
    draw_pixels(frame, without_intact_text(frame, intact), s, drawing.shapes, grid);
    draw_intact_text(frame, intact, s, grid);
    return grid;
}

}  // namespace torveld::platform::terminal
