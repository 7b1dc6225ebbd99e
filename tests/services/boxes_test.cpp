// Straight lines, their cutting at the drawing area, and outline and filled
// boxes, pixel by pixel on real mode-12 and mode-9 screens.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "drawing_support.h"

namespace torveld::test {
namespace {

struct LineCase {
    Point first;
    Point second;
    std::vector<Pixel> pixels;
};

std::string describe(const LineCase& c) {
    std::ostringstream out;
    out << "(" << c.first.x << ", " << c.first.y << ") to (" << c.second.x << ", " << c.second.y << ")";
    return out.str();
}

TEST(StraightLine, SetsTheQuarterPixelRasterisationFromEitherEnd) {
    const std::vector<LineCase> cases = {
        // The row changes after the third pixel, not in the middle.
        {{0, 0}, {10, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}},
        {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {{0, 0}, {1, 10}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}}},
        {{0, 3}, {3, 0}, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {{5, 5}, {5, 5}, {{5, 5}}},
        {{7, 2}, {7, 5}, {{7, 2}, {7, 3}, {7, 4}, {7, 5}}},
        {{2, 9}, {6, 9}, {{2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    };
    for (const LineCase& c : cases) {
        for (const bool swapped : {false, true}) {
            DrawingBench b;
            if (swapped) {
                b.drawing.line(c.second, c.first, 4);
            } else {
                b.drawing.line(c.first, c.second, 4);
            }
            EXPECT_EQ(b.lit(), sorted(c.pixels)) << describe(c) << (swapped ? " swapped" : "");
        }
    }
}

// The pixel of each column (flat lines) or row (steep lines) worked out from
// the closed form, for comparing with the stepped rasterisation.
std::vector<Pixel> closed_form(int ax, int ay, int bx, int by) {
    if (bx < ax) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int dx = bx - ax;
    const int dy = std::abs(by - ay);
    const int s = by >= ay ? 1 : -1;
    std::vector<Pixel> out;
    if (dx == 0) {
        for (int k = 0; k <= dy; ++k) out.emplace_back(ax, ay + s * k);
    } else if (dy < dx) {
        for (int k = 0; k <= dx; ++k) out.emplace_back(ax + k, ay + s * ((4 * k * dy + 3 * dx) / (4 * dx)));
    } else {
        for (int k = 0; k <= dy; ++k) out.emplace_back(ax + (4 * k * dx + 3 * dy) / (4 * dy), ay + s * k);
    }
    return sorted(out);
}

TEST(StraightLine, MatchesTheClosedFormForLinesOfEverySlope) {
    DrawingBench b;
    const Point centre{320, 240};
    // Every end point on the border of a 61 x 61 square around the centre.
    for (int i = -30; i <= 30; ++i) {
        const auto x = static_cast<std::int16_t>(320 + i);
        const auto y = static_cast<std::int16_t>(240 + i);
        for (const Point end : {Point{x, 210}, Point{x, 270}, Point{290, y}, Point{350, y}}) {
            b.drawing.line(centre, end, 1);
            ASSERT_EQ(b.lit_within(290, 210, 350, 270), closed_form(centre.x, centre.y, end.x, end.y))
                << "to (" << end.x << ", " << end.y << ")";
            b.drawing.line(centre, end, 0);
        }
    }
}

// n pixels down and to the right from (x, y).
std::vector<Pixel> diagonal(int x, int y, int n) {
    std::vector<Pixel> out;
    for (int i = 0; i < n; ++i) out.emplace_back(x + i, y + i);
    return out;
}

std::vector<Pixel> concat(std::vector<Pixel> a, const std::vector<Pixel>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(StraightLine, IsCutAtTheDrawingArea) {
    const std::vector<LineCase> cases = {
        // The exact crossing of the left edge at y = 0.5 goes towards the other end.
        {{-1, 0}, {1, 1}, {{0, 1}, {1, 1}}},
        {{-1, 1}, {1, 0}, {{0, 0}, {1, 0}}},
        {{630, 470}, {650, 490}, diagonal(630, 470, 10)},
        // Both ends beyond the same side: nothing.
        {{-5, 10}, {-1, 400}, {}},
        {{10, 480}, {600, 900}, {}},
        // Beyond two different sides without crossing the area: nothing.
        {{-10, 5}, {5, -10}, {}},
        // Right across the screen, both ends outside.
        {{-10, 100}, {700, 100}, rectangle(0, 100, 639, 100)},
        {{200, -50}, {200, 1000}, rectangle(200, 0, 200, 479)},
        // Each end cut on its own side: the left edge gives (0, 1), the right
        // edge (639, 2).
        {{-1, 1}, {640, 2}, sorted(concat(rectangle(0, 1, 159, 1), rectangle(160, 2, 639, 2)))},
        // The first point is moved first: onto the left edge at (0, 0), and
        // the second then onto the top edge, also at (0, 0). Moved the other
        // way round, the second point would land on (-2, 0), beyond the left
        // edge like the first, and nothing would be drawn.
        {{-2, 0}, {11, -1}, {{0, 0}}},
        {{11, -1}, {-2, 0}, {}},
    };
    for (const LineCase& c : cases) {
        DrawingBench b;
        b.drawing.line(c.first, c.second, 4);
        EXPECT_EQ(b.lit(), sorted(c.pixels)) << describe(c);
        EXPECT_EQ(b.state().graphics_cursor.x, c.second.x) << describe(c);
        EXPECT_EQ(b.state().graphics_cursor.y, c.second.y) << describe(c);
    }
}

TEST(StraightLine, CutIsRasterisedAfreshNotTheVisiblePartOfTheWholeLine) {
    // From (-3, 0) to (5, 1) the whole line steps down at x = -1, so all its
    // visible pixels lie in row 1; cut at the left edge it starts at (0, 0),
    // its error term starts afresh and it steps down at x = 2.
    DrawingBench b;
    b.drawing.line(Point{-3, 0}, Point{5, 1}, 4);
    const std::vector<Pixel> whole = closed_form(-3, 0, 5, 1);
    std::vector<Pixel> visible;
    for (const Pixel& p : whole) {
        if (p.first >= 0) visible.push_back(p);
    }
    EXPECT_NE(b.lit(), sorted(visible));
    EXPECT_EQ(b.lit(), closed_form(0, 0, 5, 1));
}

TEST(Boxes, FilledAndOutlineBoxesAreCutAtTheScreenEdges) {
    {
        DrawingBench b(9);
        b.drawing.line(Point{1, 180}, Point{639, 350}, 4, LineForm::filled_box);
        EXPECT_EQ(b.lit(), rectangle(1, 180, 639, 349));
    }
    {
        // Row 350 is below the screen: no bottom edge, and the sides end at 349.
        DrawingBench b(9);
        b.drawing.line(Point{1, 180}, Point{639, 350}, 4, LineForm::outline_box);
        std::vector<Pixel> expected = rectangle(1, 180, 639, 180);
        for (int y = 181; y <= 349; ++y) {
            expected.emplace_back(1, y);
            expected.emplace_back(639, y);
        }
        EXPECT_EQ(b.lit(), sorted(expected));
        EXPECT_EQ(b.state().graphics_cursor.y, 350);
    }
    {
        DrawingBench b;
        b.drawing.line(Point{-5, -3}, Point{10, 8}, 4, LineForm::filled_box);
        EXPECT_EQ(b.lit(), rectangle(0, 0, 10, 8));
    }
    {
        DrawingBench b;
        b.drawing.line(Point{-50, -30}, Point{-1, 8}, 4, LineForm::filled_box);
        b.drawing.line(Point{-50, -30}, Point{-1, 8}, 4, LineForm::outline_box);
        EXPECT_TRUE(b.lit().empty());
    }
}

TEST(Boxes, SmallBoxesCoverTheirWholeRectangleInEitherCornerOrder) {
    struct BoxCase {
        Point first;
        Point second;
        std::vector<Pixel> pixels;
    };
    const std::vector<BoxCase> cases = {
        {{0, 2}, {7, 3}, rectangle(0, 2, 7, 3)},
        {{7, 3}, {0, 2}, rectangle(0, 2, 7, 3)},
        {{5, 5}, {5, 5}, {{5, 5}}},
        {{3, 1}, {3, 6}, rectangle(3, 1, 3, 6)},
    };
    for (const BoxCase& c : cases) {
        for (const LineForm form : {LineForm::outline_box, LineForm::filled_box}) {
            DrawingBench b;
            b.drawing.line(c.first, c.second, 4, form);
            EXPECT_EQ(b.lit(), c.pixels);
        }
    }
    DrawingBench b;
    b.drawing.line(Point{10, 20}, Point{14, 24}, 4, LineForm::outline_box);
    EXPECT_EQ(b.count(4), 16);
    EXPECT_EQ(b.pixel(12, 22), 0);
    EXPECT_EQ(b.pixel(10, 20), 4);
    EXPECT_EQ(b.pixel(14, 24), 4);
}

}  // namespace
}  // namespace torveld::test
