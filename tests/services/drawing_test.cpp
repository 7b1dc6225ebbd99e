// The drawing service around its primitives: points in single precision, the
// colour left out, the GraphicsCursor, the screen marked changed, and text
// mode refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "drawing_support.h"

namespace torveld::test {
namespace {

TEST(SinglePrecisionPoints, RoundHalfToEvenAndFailOutside16Bits) {
    struct RoundCase {
        float value;
        int pixel;
    };
    for (const RoundCase c : {RoundCase{2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-2.5f, -2}, {2.4f, 2}, {2.6f, 3},
                              {-2.6f, -3}, {32'767.4f, 32'767}, {-32'768.5f, -32'768}}) {
        DrawingBench b;
        b.drawing.line(PointF{0, 0}, PointF{c.value, c.value}, 4);
        EXPECT_EQ(b.state().graphics_cursor.x, c.pixel) << c.value;
        EXPECT_EQ(b.state().graphics_cursor.y, c.pixel) << c.value;
    }
    DrawingBench b;
    b.drawing.line(PointF{2.5f, 3.5f}, PointF{2.5f, 3.5f}, 4);
    EXPECT_EQ(b.lit(), (std::vector<Pixel>{{2, 4}}));

    for (const float bad : {32'767.5f, -32'769.0f, 1e9f, std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()}) {
        DrawingBench f;
        EXPECT_EQ(failure_of([&] { f.drawing.line(PointF{0, 0}, PointF{bad, 0}, 4); }), error::overflow) << bad;
        EXPECT_EQ(failure_of([&] { f.drawing.line(PointF{0, bad}, PointF{0, 0}, 4); }), error::overflow) << bad;
    }
}

TEST(DrawingColour, LeftOutMeansTheForegroundAndLowEightBitsCount) {
    DrawingBench b;
    // Right after the switch the default is white, drawn from the centre.
    b.drawing.line_to({0, 0});
    EXPECT_EQ(b.pixel(320, 240), 15);
    EXPECT_EQ(b.pixel(0, 0), 15);
    EXPECT_EQ(b.state().graphics_cursor.x, 0);
    EXPECT_EQ(b.state().drawing_colour, 15);

    b.screen.set_color(10);
    EXPECT_EQ(b.state().drawing_colour, 15);  // set_color leaves it alone
    b.drawing.line_to({0, 10});
    EXPECT_EQ(b.pixel(0, 5), 10);
    EXPECT_EQ(b.state().drawing_colour, 10);

    struct ColourCase {
        int number;
        int drawn;
    };
    for (const ColourCase c : {ColourCase{0, 0}, {9, 9}, {15, 15}, {16, 15}, {255, 15}, {256, 0}, {257, 1},
                               {266, 10}, {-1, 15}, {-256, 0}}) {
        DrawingBench d;
        d.drawing.set_pixel({3, 3}, 7);
        d.drawing.line(Point{3, 3}, Point{3, 3}, c.number);
        EXPECT_EQ(d.pixel(3, 3), c.drawn) << c.number;
        EXPECT_EQ(d.state().drawing_colour, c.drawn) << c.number;
    }
}

TEST(GraphicsCursor, FollowsEveryOperationEvenOffTheScreen) {
    DrawingBench b;
    b.drawing.line(Point{10, 10}, Point{-20, 700}, 3, LineForm::filled_box);
    EXPECT_EQ(b.state().graphics_cursor.x, -20);
    EXPECT_EQ(b.state().graphics_cursor.y, 700);
    // line_to starts at the cursor, even off the screen.
    b.drawing.line_to({5, 0}, 2);
    EXPECT_EQ(b.state().graphics_cursor.x, 5);
    EXPECT_EQ(b.pixel(5, 0), 2);
    // set_pixel off the screen moves the cursor and takes the colour, drawing nothing.
    b.drawing.set_pixel({-1, 9000}, 6);
    EXPECT_EQ(b.state().graphics_cursor.x, -1);
    EXPECT_EQ(b.state().graphics_cursor.y, 9000);
    EXPECT_EQ(b.state().drawing_colour, 6);
    b.drawing.set_pixel({639, 479}, 6);
    EXPECT_EQ(b.pixel(639, 479), 6);
}

TEST(Drawing, EachOperationMarksTheScreenChangedOnce) {
    DrawingBench b;
    const auto bumps = [&](auto&& operation) {
        const std::uint64_t before = b.state().contents.generation;
        operation();
        return b.state().contents.generation - before;
    };
    EXPECT_EQ(bumps([&] { b.drawing.line(Point{0, 0}, Point{9, 9}, 4, LineForm::outline_box); }), 1u);
    EXPECT_EQ(bumps([&] { b.drawing.line(Point{0, 0}, Point{9, 9}, 4, LineForm::filled_box); }), 1u);
    EXPECT_EQ(bumps([&] { b.drawing.line_to({20, 20}); }), 1u);
    EXPECT_EQ(bumps([&] { b.drawing.set_pixel({30, 30}, 1); }), 1u);
    EXPECT_EQ(bumps([&] { b.drawing.flood_fill({100, 100}, 2); }), 1u);
    EXPECT_EQ(bumps([&] { b.drawing.draw_path("R5D5L5U5"); }), 1u);
}

TEST(Drawing, EveryOperationIsIllegalInTextMode) {
    DrawingBench b(0);
    EXPECT_EQ(failure_of([&] { b.drawing.line(Point{0, 0}, Point{1, 1}); }), error::illegal_function_call);
    EXPECT_EQ(failure_of([&] { b.drawing.line(PointF{0, 0}, PointF{1, 1}, 1, LineForm::filled_box); }),
              error::illegal_function_call);
    EXPECT_EQ(failure_of([&] { b.drawing.line_to({1, 1}); }), error::illegal_function_call);
    EXPECT_EQ(failure_of([&] { b.drawing.set_pixel({1, 1}, 1); }), error::illegal_function_call);
    EXPECT_EQ(failure_of([&] { b.drawing.flood_fill({1, 1}); }), error::illegal_function_call);
    EXPECT_EQ(failure_of([&] { b.drawing.draw_path("R1"); }), error::illegal_function_call);
    // A text-mode point that would overflow still fails as drawing in text mode.
    EXPECT_EQ(failure_of([&] { b.drawing.line(PointF{1e9f, 0}, PointF{1, 1}); }), error::illegal_function_call);
}

}  // namespace
}  // namespace torveld::test
