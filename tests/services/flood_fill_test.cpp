// The flood fill on real mode-12 screens: what it paints, what it leaves, the
// runs it does not continue from, and the queue running out of room.
#include <gtest/gtest.h>

#include <deque>

#include "drawing_support.h"
#include "services/colour_numbers.h"

namespace torveld::test {
namespace {

using namespace colour;

// The pixels reachable from (x, y) by steps left, right, up and down through
// pixels that are not of the border colour, in row order.
std::vector<Pixel> reachable(const ScreenState& s, int x, int y, int border) {
    const int w = s.info.width_px;
    const int h = s.info.height_px;
    std::vector<bool> seen(static_cast<std::size_t>(w * h), false);
    std::vector<Pixel> out;
    std::deque<Pixel> todo{{x, y}};
    while (!todo.empty()) {
        const auto [px, py] = todo.front();
        todo.pop_front();
        if (px < 0 || px >= w || py < 0 || py >= h) continue;
        const auto at = static_cast<std::size_t>(py * w + px);
        if (seen[at] || s.pixel(px, py) == border) continue;
        seen[at] = true;
        out.emplace_back(px, py);
        todo.insert(todo.end(), {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}});
    }
    return sorted(out);
}

std::vector<Pixel> of_colour(const DrawingBench& b, int colour) {
    std::vector<Pixel> out;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (b.pixel(x, y) == colour) out.emplace_back(x, y);
        }
    }
    return out;
}

void polygon(DrawingBench& b, std::initializer_list<Point> points, int colour) {
    const Point* p = points.begin();
    b.drawing.line(p[0], p[1], colour);
    for (p += 2; p != points.end(); ++p) b.drawing.line_to(*p, colour);
}

// Fills at (x, y) with paint 2 and border 10 on a screen with no green, and
// checks that exactly the reachable pixels became green.
void expect_fills_what_is_reachable(DrawingBench& b, int x, int y) {
    ASSERT_EQ(b.count(green), 0);
    const std::vector<Pixel> expected = reachable(b.state(), x, y, light_green);
    b.drawing.flood_fill({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}, green, light_green);
    EXPECT_EQ(of_colour(b, green), expected);
}

TEST(FloodFill, PaintsTheInsideOfAClosedOutlineOfAnySlope) {
    DrawingBench b;
    polygon(b, {{320, 100}, {500, 240}, {320, 400}, {140, 240}, {320, 100}}, light_green);
    expect_fills_what_is_reachable(b, 320, 240);
    // Nothing leaked: the outline's outside is untouched.
    EXPECT_EQ(b.count(0), 640 * 480 - b.count(green) - b.count(light_green));
    EXPECT_EQ(b.pixel(320, 99), 0);
    EXPECT_EQ(b.pixel(139, 240), 0);
}

TEST(FloodFill, StopsAtBorderPixelsThatTouchOnlyAtACorner) {
    DrawingBench b;
    // A steep diagonal wall: its pixels touch only at corners.
    b.drawing.line(Point{100, 0}, Point{579, 479}, light_green);
    expect_fills_what_is_reachable(b, 0, 479);
    EXPECT_EQ(b.pixel(639, 0), 0);
}

TEST(FloodFill, FollowsASerpentineBackUpEveryOtherChannel) {
    // Walls hang alternately from the top and stand on the bottom, so the fill
    // has to look back into the rows it came from at every turn.
    DrawingBench b;
    for (int i = 0; i < 60; ++i) {
        const auto x = static_cast<std::int16_t>(20 + 10 * i);
        if (i % 2 == 0) {
            b.drawing.line(Point{x, 0}, Point{x, 400}, light_green);
        } else {
            b.drawing.line(Point{x, 80}, Point{x, 479}, light_green);
        }
    }
    b.drawing.line(Point{0, 200}, Point{9, 200}, light_green);
    expect_fills_what_is_reachable(b, 5, 5);
}

TEST(FloodFill, PaintsOverOtherColoursAmongRandomLines) {
    std::uint32_t seed = 12345;
    const auto next = [&](int range) {
        seed = seed * 1'103'515'245u + 12'345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int picture = 0; picture < 6; ++picture) {
        DrawingBench b;
        for (int i = 0; i < 80; ++i) {
            const Point from{static_cast<std::int16_t>(next(800) - 80), static_cast<std::int16_t>(next(640) - 80)};
            const Point to{static_cast<std::int16_t>(next(800) - 80), static_cast<std::int16_t>(next(640) - 80)};
            b.drawing.line(from, to, i % 3 == 0 ? blue : light_green);
        }
        int x = 320;
        while (b.pixel(x, 240) == light_green) ++x;
        expect_fills_what_is_reachable(b, x, 240);
    }
}

TEST(FloodFill, FillsAWholeEmptyScreenUpToItsEdges) {
    DrawingBench b;
    b.drawing.flood_fill({639, 479}, green, light_green);
    EXPECT_EQ(b.count(green), 640 * 480);
}

TEST(FloodFill, RunsAlreadyInThePaintColourAreNotContinuedFrom) {
    // Inside an outline box from (0, 0) to (10, 10), row 5 from x 1 to 9 is
    // already green: that run is painted but not changed, so the fill stops
    // there. With only x 1 to 4 green, the run is changed and the fill goes on.
    struct Case {
        int green_to_x;
        int painted_rows_to;
    };
    for (const Case c : {Case{9, 4}, Case{4, 9}}) {
        DrawingBench b;
        b.drawing.line(Point{0, 0}, Point{10, 10}, light_green, LineForm::outline_box);
        b.drawing.line(Point{1, 5}, Point{static_cast<std::int16_t>(c.green_to_x), 5}, green);
        b.drawing.flood_fill({5, 2}, green, light_green);
        for (int y = 1; y <= 9; ++y) {
            for (int x = 1; x <= 9; ++x) {
                const bool painted = y <= c.painted_rows_to || (y == 5 && x <= c.green_to_x);
                EXPECT_EQ(b.pixel(x, y), painted ? green : 0) << x << ", " << y << " with green to " << c.green_to_x;
            }
        }
    }
}

TEST(FloodFill, PaintsNothingFromABorderPixelOrOutsideTheArea) {
    {
        DrawingBench b;
        b.drawing.set_pixel({50, 60}, light_green);
        b.drawing.flood_fill({50, 60}, green, light_green);
        EXPECT_EQ(b.count(green), 0);
        EXPECT_EQ(b.state().graphics_cursor.x, 50);
        EXPECT_EQ(b.state().graphics_cursor.y, 60);
        EXPECT_EQ(b.state().drawing_colour, green);
    }
    {
        // The border left out is the paint colour: a start pixel already
        // painted counts as border.
        DrawingBench b;
        b.drawing.line(Point{10, 10}, Point{20, 20}, green, LineForm::filled_box);
        b.drawing.flood_fill({15, 15}, green);
        EXPECT_EQ(b.count(green), 121);
        EXPECT_EQ(b.state().graphics_cursor.x, 15);
    }
    {
        // Paint left out: the foreground colour, which is also the border.
        DrawingBench b;
        b.screen.set_color(blue);
        b.drawing.line(Point{10, 10}, Point{20, 20}, blue, LineForm::outline_box);
        b.drawing.flood_fill({15, 15});
        EXPECT_EQ(b.count(blue), 121);
    }
    {
        // Outside the area: nothing, the cursor moves and the colour stays.
        DrawingBench b;
        b.drawing.set_pixel({0, 0}, 6);
        b.drawing.flood_fill({-1, 300}, green);
        b.drawing.flood_fill({700, 300}, green);
        EXPECT_EQ(b.count(green), 0);
        EXPECT_EQ(b.state().graphics_cursor.x, 700);
        EXPECT_EQ(b.state().drawing_colour, 6);
    }
}

TEST(FloodFill, BorderAndPaintNumbersCountLikeColourNumbers) {
    // 31 and 266 draw as 15 and 10: the white box holds the light-green paint.
    DrawingBench b;
    b.drawing.line(Point{0, 0}, Point{10, 10}, 15, LineForm::outline_box);
    b.drawing.flood_fill({5, 5}, 266, 31);
    EXPECT_EQ(b.count(light_green), 81);
    EXPECT_EQ(b.pixel(11, 5), 0);
}

TEST(FloodFill, QueueThatCannotTakeAnEntryIsOutOfMemory) {
    // A rectangle needs two entries waiting: the row below the start and the
    // row above the one just painted.
    DrawingBench small(12, 1);
    small.drawing.line(Point{0, 0}, Point{10, 10}, light_green, LineForm::outline_box);
    EXPECT_EQ(failure_of([&] { small.drawing.flood_fill({5, 5}, green, light_green); }), error::out_of_memory);
    // What was painted so far stays: the start run and the run above it.
    EXPECT_EQ(small.count(green), 18);

    DrawingBench enough(12, 2);
    enough.drawing.line(Point{0, 0}, Point{10, 10}, light_green, LineForm::outline_box);
    enough.drawing.flood_fill({5, 5}, green, light_green);
    EXPECT_EQ(enough.count(green), 81);
}

TEST(FloodFill, FullWidthCombFitsTheQueue) {
    // 320 one-pixel teeth hanging from row 0: every tooth is a run of its own
    // in every row, and all of them are pending at once.
    DrawingBench b;
    for (std::int16_t x = 1; x < 640; x += 2) b.drawing.line(Point{x, 1}, Point{x, 479}, light_green);
    b.drawing.flood_fill({0, 0}, green, light_green);
    EXPECT_EQ(b.count(green), 640 + 320 * 479);
}

}  // namespace
}  // namespace torveld::test
