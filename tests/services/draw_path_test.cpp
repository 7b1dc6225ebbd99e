// The path language: moves from the GraphicsCursor, colours, the blank-move
// prefix, and the strings it refuses.
#include <gtest/gtest.h>

#include <string>

#include "drawing_support.h"

namespace torveld::test {
namespace {

TEST(DrawPath, DrawsEachMoveFromTheCursorInTheCurrentColour) {
    DrawingBench b;
    b.drawing.set_pixel({493, 280}, 1);
    b.drawing.draw_path("C11U7R4");
    std::vector<Pixel> expected = rectangle(493, 273, 493, 280);
    for (int x = 494; x <= 497; ++x) expected.emplace_back(x, 273);
    EXPECT_EQ(b.lit(), sorted(expected));
    EXPECT_EQ(b.count(11), 12);
    EXPECT_EQ(b.state().graphics_cursor.x, 497);
    EXPECT_EQ(b.state().graphics_cursor.y, 273);

    // A blank move draws nothing and moves the cursor.
    b.drawing.draw_path("BR6");
    EXPECT_EQ(b.count(11), 12);
    EXPECT_EQ(b.state().graphics_cursor.x, 503);
    EXPECT_EQ(b.state().graphics_cursor.y, 273);
    EXPECT_EQ(b.state().drawing_colour, 11);
}

TEST(DrawPath, SkipsBlanksAndTabsAndReadsLowerCase) {
    DrawingBench upper;
    upper.drawing.draw_path("C11U7R4D3L3BR6BU3");
    DrawingBench lower;
    lower.drawing.draw_path(" c11 u 7\tr4d3 l3 b r6\tbu3 ");
    EXPECT_EQ(lower.lit(), upper.lit());
    EXPECT_EQ(lower.state().graphics_cursor.x, upper.state().graphics_cursor.x);
    EXPECT_EQ(lower.state().graphics_cursor.y, upper.state().graphics_cursor.y);
}

TEST(DrawPath, MovesOnePixelWithoutANumberAndIsCutAtTheEdges) {
    DrawingBench b;
    b.drawing.set_pixel({636, 5}, 0);
    b.drawing.draw_path("C4RDL9999");
    std::vector<Pixel> expected{{636, 5}, {637, 5}};
    for (int x = 0; x <= 637; ++x) expected.emplace_back(x, 6);
    EXPECT_EQ(b.lit(), sorted(expected));
    EXPECT_EQ(b.state().graphics_cursor.x, 637 - 9999);
}

TEST(DrawPath, KeepsTheColourOfTheLastOperationAndLeavesItsOwn) {
    DrawingBench b;
    b.drawing.line(Point{5, 5}, Point{5, 5}, 4);
    b.drawing.draw_path("R3");
    EXPECT_EQ(b.pixel(8, 5), 4);
    b.drawing.draw_path("C300D2");  // low 8 bits 44: drawn as 15
    EXPECT_EQ(b.pixel(8, 7), 15);
    EXPECT_EQ(b.state().drawing_colour, 15);
    // The default drawing colour is untouched by a path.
    b.screen.set_color(9);
    b.drawing.draw_path("C2");
    b.drawing.line_to({8, 20});
    EXPECT_EQ(b.pixel(8, 20), 9);
}

TEST(DrawPath, BlankPrefixWaitsForTheNextMove) {
    DrawingBench b;
    b.drawing.line(Point{5, 5}, Point{5, 5}, 4);
    b.drawing.draw_path("BC4R3D2B");
    EXPECT_EQ(b.count(4), 4);  // (5, 5) and the down move from (8, 5) to (8, 7)
    EXPECT_EQ(b.pixel(6, 5), 0);
    EXPECT_EQ(b.pixel(8, 7), 4);
}

TEST(DrawPath, RefusesWhatItDoesNotKnow) {
    struct Case {
        std::string path;
        int error;
    };
    const std::vector<Case> cases = {
        {"X", error::illegal_function_call},      {"R2E3", error::illegal_function_call},
        {"C", error::illegal_function_call},      {"C U3", error::illegal_function_call},
        {"7", error::illegal_function_call},      {"U12345", error::illegal_function_call},
        {"R-3", error::illegal_function_call},    {"R2,3", error::illegal_function_call},
        {"M10,10", error::illegal_function_call}, {"R9999R9999R9999R9999", error::overflow},
        {"U9999U9999U9999U9999", error::overflow},
    };
    for (const Case& c : cases) {
        DrawingBench b;
        EXPECT_EQ(failure_of([&] { b.drawing.draw_path(c.path); }), c.error) << c.path;
    }
    // What was drawn before the fault stays on the screen.
    DrawingBench b;
    b.drawing.line(Point{5, 5}, Point{5, 5}, 4);
    EXPECT_EQ(failure_of([&] { b.drawing.draw_path("R5Q"); }), error::illegal_function_call);
    EXPECT_EQ(b.count(4), 6);
    EXPECT_EQ(b.state().graphics_cursor.x, 10);
}

}  // namespace
}  // namespace torveld::test
