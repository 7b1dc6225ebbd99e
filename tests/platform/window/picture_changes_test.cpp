// What the window puts on the screen anew: the rectangle in which two pictures
// differ, and the runs of blinking characters of a text screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/picture_changes.h"
#include "test_pictures.h"

namespace torveld::platform::window {
namespace {

using vga::Rect;

struct ChangeCase {
    std::string name;
    std::vector<std::pair<int, int>> changed;  // pixels set in the second picture
    Rect area;
    Rect expected;
};

TEST(ChangedWithin, IsTheSmallestRectangleHoldingEveryDifference) {
    const std::vector<ChangeCase> cases{
        {"nothing differs", {}, {0, 0, 40, 30}, {}},
        {"one pixel", {{5, 7}}, {0, 0, 40, 30}, {5, 7, 1, 1}},
        {"two corners", {{0, 0}, {39, 29}}, {0, 0, 40, 30}, {0, 0, 40, 30}},
        {"spread over rows", {{10, 3}, {2, 9}, {20, 5}}, {0, 0, 40, 30}, {2, 3, 19, 7}},
        {"only what lies in the area", {{5, 5}, {30, 20}}, {0, 0, 10, 10}, {5, 5, 1, 1}},
        {"an area beyond the picture is cut to it", {{39, 29}}, {30, 20, 50, 50}, {39, 29, 1, 1}},
        {"a difference outside the area", {{30, 20}}, {0, 0, 10, 10}, {}},
    };
    for (const ChangeCase& c : cases) {
        const vga::IndexedImage before = test::blank_picture(40, 30);
        vga::IndexedImage after = before;
        for (const auto& [x, y] : c.changed) after.pixels[static_cast<std::size_t>(y * 40 + x)] = 9;
        EXPECT_EQ(changed_within(before, after, c.area), c.expected) << c.name;
    }
}

TEST(ChangedWithin, AnotherSizeOrPaletteIsAChangeOfTheWhole) {
    const vga::IndexedImage text = test::blank_picture(720, 400);
    EXPECT_EQ(changed_within(text, test::blank_picture(640, 480), {0, 0, 720, 400}), (Rect{0, 0, 640, 480}));
    vga::IndexedImage other_palette = text;
    other_palette.palette[3] = {1, 2, 3};
    EXPECT_EQ(changed_within(text, other_palette, {0, 0, 10, 10}), (Rect{0, 0, 720, 400}));
}

Frame text_frame() {
    Frame frame;
    frame.cells.assign(static_cast<std::size_t>(frame.columns * frame.rows), TextCell{});
    return frame;
}

void blink(Frame& frame, int row, int first_column, int last_column) {
    for (int column = first_column; column <= last_column; ++column) {
        frame.cells[static_cast<std::size_t>((row - 1) * frame.columns + column - 1)].foreground = 16 + 15;
    }
}

TEST(BlinkingRuns, OneRectangleForEachRunOfBlinkingCells) {
    Frame frame = text_frame();
    EXPECT_TRUE(blinking_runs(frame).empty());
    blink(frame, 19, 11, 16);  // a word
    blink(frame, 19, 20, 20);  // a single character after a gap
    blink(frame, 25, 75, 80);  // to the end of the last row
    EXPECT_EQ(blinking_runs(frame),
              (std::vector<Rect>{{90, 288, 54, 16}, {171, 288, 9, 16}, {666, 384, 54, 16}}));
    // Cells of another height (a text screen of 14-pixel cells).
    frame.cell_height_px = 14;
    EXPECT_EQ(blinking_runs(frame).front(), (Rect{90, 252, 54, 14}));
}

TEST(BlinkingRuns, NoneOnAGraphicsScreen) {
    Frame frame;
    frame.mode = 12;
    frame.width_px = 640;
    frame.height_px = 480;
    frame.pixels.assign(640 * 480, 0);
    EXPECT_TRUE(blinking_runs(frame).empty());
}

}  // namespace
}  // namespace torveld::platform::window
