// What differs between two pictures: the rectangle within an area, and the
// runs of blinking characters of a text screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/vga/picture_diff.h"
#include "test_pictures.h"

namespace torveld::vga {
namespace {

using platform::Frame;
using platform::TextCell;

struct SpanCase {
    std::string name;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    ChangedSpan expected;
};

TEST(ChangedSpan, IsTheFirstToOnePastTheLastPixelThatDiffers) {
    const std::vector<SpanCase> cases{
        {"the same", {1, 2, 3, 4}, {1, 2, 3, 4}, {}},
        {"one in the middle", {1, 2, 3, 4}, {1, 9, 3, 4}, {1, 2}},
        {"both ends", {1, 2, 3, 4}, {9, 2, 3, 9}, {0, 4}},
        {"the last", {1, 2, 3, 4}, {1, 2, 3, 9}, {3, 4}},
        {"an empty row", {}, {}, {}},
    };
    for (const SpanCase& c : cases) {
        EXPECT_EQ(changed_span(c.before.data(), c.after.data(), static_cast<int>(c.after.size())), c.expected) << c.name;
    }
}

// Two pixels a byte, the left one in the high half: a byte that changes in one
// half only changes one pixel.
TEST(ChangedSpan, OfPackedRowsCountsPixelsNotBytes) {
    const std::vector<SpanCase> cases{
        {"the same", {0x12, 0x34}, {0x12, 0x34}, {}},
        {"a left half", {0x12, 0x34}, {0x92, 0x34}, {0, 1}},
        {"a right half", {0x12, 0x34}, {0x19, 0x34}, {1, 2}},
        {"right of the first to left of the last", {0x12, 0x34, 0x56}, {0x19, 0x34, 0x96}, {1, 5}},
        {"both halves of both ends", {0x12, 0x34, 0x56}, {0x99, 0x34, 0x99}, {0, 6}},
        {"an empty row", {}, {}, {}},
    };
    for (const SpanCase& c : cases) EXPECT_EQ(changed_packed_span(c.before, c.after), c.expected) << c.name;
}

TEST(ChangedRuns, OneRectangleForEachRunOfChangedRows) {
    const IndexedImage before = test::blank_picture(40, 31);
    IndexedImage after = before;
    const auto set = [&](int x, int y) { after.pixels[static_cast<std::size_t>(y * 40 + x)] = 9; };
    EXPECT_TRUE(changed_runs(before, after).empty());
    set(3, 2);
    set(17, 3);
    set(39, 29);
    EXPECT_EQ(changed_runs(before, after), (std::vector<Rect>{{3, 2, 15, 2}, {39, 29, 1, 1}}));
    EXPECT_TRUE(changed_runs(before, test::blank_picture(40, 30)).empty()) << "pictures of other sizes";
}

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
    EXPECT_TRUE(blinking_runs(frame, frame.cell_height_px).empty());
    blink(frame, 19, 11, 16);  // a word
    blink(frame, 19, 20, 20);  // a single character after a gap
    blink(frame, 25, 75, 80);  // to the end of the last row
    EXPECT_EQ(blinking_runs(frame, frame.cell_height_px),
              (std::vector<Rect>{{90, 288, 54, 16}, {171, 288, 9, 16}, {666, 384, 54, 16}}));
    // Cells of another height (a text screen of 14-pixel cells).
    frame.cell_height_px = 14;
    EXPECT_EQ(blinking_runs(frame, frame.cell_height_px).front(), (Rect{90, 252, 54, 14}));
}

TEST(BlinkingRuns, TheirBoundsHoldEveryRun) {
    Frame frame = text_frame();
    EXPECT_EQ(blinking_bounds(frame, 16), Rect{});
    blink(frame, 19, 11, 16);
    EXPECT_EQ(blinking_bounds(frame, 16), (Rect{90, 288, 54, 16}));
    blink(frame, 25, 75, 80);
    blink(frame, 3, 2, 2);
    EXPECT_EQ(blinking_bounds(frame, 16), (Rect{9, 32, 711, 368}));
}

TEST(BlinkingRuns, NoneOnAGraphicsScreen) {
    Frame frame;
    frame.mode = 12;
    frame.width_px = 640;
    frame.height_px = 480;
    frame.pixels.assign(640 * 480, 0);
    EXPECT_TRUE(blinking_runs(frame, frame.cell_height_px).empty());
    EXPECT_EQ(blinking_bounds(frame, 16), Rect{});
}

}  // namespace
}  // namespace torveld::vga
