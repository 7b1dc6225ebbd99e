// The map picture's figures after given steps: the frame fill, the blue
// fills, the histogram just before the title and the label's first pixel.
#include <gtest/gtest.h>

#include <algorithm>

#include "drawing_support.h"
#include "presentation/map_picture.h"
#include "presentation/presentation.h"
#include "services/colour_numbers.h"

namespace torveld::test {
namespace {

using namespace colour;

// The screen after the map picture's steps 1 to last_step.
platform::Frame after_step(int last_step) {
    HeadlessRun run;
    draw_map_picture_steps(run.services, last_step);
    return run.services.screen.state().contents;
}

// What one step changed: how many pixels, the colour they all became (-1
// when mixed) and the rectangle they lie in.
struct Change {
    int count = 0;
    int colour = -1;
    int left = 640, top = 480, right = -1, bottom = -1;
};

Change change_made_by(int step) {
    const platform::Frame before = after_step(step - 1);
    const platform::Frame after = after_step(step);
    Change c;
    bool mixed = false;
    for (int y = 0; y < after.height_px; ++y) {
        for (int x = 0; x < after.width_px; ++x) {
            if (before.pixel(x, y) == after.pixel(x, y)) continue;
            mixed = mixed || (c.count > 0 && after.pixel(x, y) != c.colour);
            c.colour = after.pixel(x, y);
            ++c.count;
            c.left = std::min(c.left, x);
            c.right = std::max(c.right, x);
            c.top = std::min(c.top, y);
            c.bottom = std::max(c.bottom, y);
        }
    }
    if (mixed) c.colour = -1;
    return c;
}

TEST(MapPicture, FrameIsFilledGreenAfterStepThree) {
    const platform::Frame f = after_step(3);
    EXPECT_EQ(f.mode, 12);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool inside = x >= 2 && x <= 526 && y >= 17 && y <= 439;
            const bool on_frame = x >= 1 && x <= 527 && y >= 16 && y <= 440 && !inside;
            const int expected = inside ? green : on_frame ? light_green : black;
            ASSERT_EQ(f.pixel(x, y), expected) << x << ", " << y;
        }
    }
    EXPECT_EQ(histogram(f)[green], 222'075);
}

TEST(MapPicture, StepTwentyEightPaintsTheRightHandAreaBlue) {
    const Change c = change_made_by(28);
    EXPECT_EQ(c.count, 33'048);
    EXPECT_EQ(c.colour, blue);
    EXPECT_EQ(c.left, 337);
    EXPECT_EQ(c.right, 526);
    EXPECT_EQ(c.top, 81);
    EXPECT_EQ(c.bottom, 439);
    // The blue line of step 20 lies inside that area and was blue already.
    const platform::Frame before = after_step(27);
    for (int x = 347; x <= 350; ++x) EXPECT_EQ(before.pixel(x, 411), blue);
}

TEST(MapPicture, StepTwentyNineChangesNothing) {
    // Its start pixel is green, the paint colour, and with the border left
    // out it counts as border.
    EXPECT_EQ(change_made_by(29).count, 0);
}

TEST(MapPicture, TheThreeSmallAreasAlongTheBottom) {
    struct Fill {
        int step;
        int pixels;
    };
    for (const Fill fill : {Fill{36, 4'105}, Fill{37, 176}, Fill{38, 410}}) {
        const Change c = change_made_by(fill.step);
        EXPECT_EQ(c.count, fill.pixels) << "step " << fill.step;
        EXPECT_EQ(c.colour, blue) << "step " << fill.step;
    }
}

TEST(MapPicture, ColoursJustBeforeTheTitle) {
    const platform::Frame f = after_step(67);
    std::array<int, 16> expected{};
    expected[black] = 83'225;
    expected[blue] = 39'999;
    expected[green] = 178'616;
    expected[light_green] = 5'166;
    expected[light_cyan] = 194;
    EXPECT_EQ(histogram(f), expected);

    // 138 of the light-cyan pixels are the box of step 67, the other 56 the
    // four letters in the rows below it.
    int letters = 0;
    for (int y = 273; y <= 280; ++y) {
        for (int x = 485; x <= 525; ++x) letters += f.pixel(x, y) == light_cyan ? 1 : 0;
    }
    EXPECT_EQ(letters, 56);
    // The first stroke covers the blue pixel of step 65.
    EXPECT_EQ(after_step(65).pixel(493, 280), blue);
    EXPECT_EQ(f.pixel(493, 280), light_cyan);
}

TEST(MapPicture, EndsInModeTwelveWithTheTitleCursorAndColour) {
    HeadlessRun run;
    draw_map_picture(run.services);
    const ScreenState& s = run.services.screen.state();
    EXPECT_EQ(s.mode(), 12);
    EXPECT_EQ(s.attribute.foreground, 13);
    EXPECT_EQ(s.cursor.row, 25);
    EXPECT_EQ(s.cursor.column, 1);
    // The title's cells, row 24 from column 45, hold its characters in 13.
    const std::string_view title = "GRANDCOLUMN TACTICIAN";
    for (std::size_t i = 0; i < title.size(); ++i) {
        const platform::PrintedGlyph& g = s.contents.printed[23 * 80 + 44 + i];
        EXPECT_EQ(g.code, static_cast<std::uint8_t>(title[i]));
        EXPECT_EQ(g.colour, 13);
    }
    EXPECT_EQ(s.contents.pixel(493, 280), light_cyan);
}

TEST(MapPicture, FillsNeedFourEntriesWaiting) {
    ServiceOptions four;
    four.fill_queue_capacity = 4;
    HeadlessRun enough({}, four);
    draw_map_picture(enough.services);
    HeadlessRun full;
    draw_map_picture(full.services);
    EXPECT_EQ(enough.services.screen.state().contents.pixels, full.services.screen.state().contents.pixels);

    ServiceOptions three;
    three.fill_queue_capacity = 3;
    HeadlessRun short_of_room({}, three);
    EXPECT_EQ(short_of_room.run([](Services& sv) { draw_map_picture(sv); }), 255);
    EXPECT_NE(short_of_room.output.str().find("Out of memory"), std::string::npos);
}

}  // namespace
}  // namespace torveld::test
