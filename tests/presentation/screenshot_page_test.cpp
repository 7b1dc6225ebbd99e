// The screenshot page, headless, with the two screenshot files the build
// draws: the pictures where they belong, the framed box, the texts with their
// colours and over-print, the pauses, and a screenshot too wide refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "built_screenshots.h"
#include "pause_log.h"
#include "presentation/presentation.h"
#include "services/image_block.h"
#include "temp_dir.h"
#include "test_support.h"

namespace torveld {
namespace {

using platform::Frame;
using test::built_screenshot;
using test::built_screenshot_dir;
using test::shows_block;

// The characters printed into columns first to last of a row ('\0' where
// none was), and the colour of each.
std::string printed_text(const Frame& frame, int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) {
        const platform::PrintedGlyph g = frame.printed[static_cast<std::size_t>((row - 1) * frame.columns + column - 1)];
        text += g.code == platform::PrintedGlyph::none ? '\0' : static_cast<char>(g.code);
    }
    return text;
}

std::vector<int> printed_colours(const Frame& frame, int row, int first, int last) {
    std::vector<int> colours;
    for (int column = first; column <= last; ++column) {
        colours.push_back(frame.printed[static_cast<std::size_t>((row - 1) * frame.columns + column - 1)].colour);
    }
    return colours;
}

std::vector<int> colours_of(int count, int colour) { return std::vector<int>(static_cast<std::size_t>(count), colour); }

const std::string description_first = " a prize-winning tactical game of individual battles";
const std::string description_second = "... with scenario editor";

class ScreenshotPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        page.run.run([](Services& sv) { show_screenshot_page(sv); });
        ASSERT_EQ(page.log.pauses.size(), 7u);
    }
    [[nodiscard]] const Frame& at_pause(std::size_t n) const { return page.log.pauses[n].frame; }
    [[nodiscard]] const Frame& screen() const { return page.run.services.screen.state().contents; }

    test::PageRun page{built_screenshot_dir};
};

TEST_F(ScreenshotPageTest, PausesLastEightSecondsInAll) {
    const std::vector<double> expected{1, 0.5, 0.5, 1, 1, 1, 3};
    const std::vector<double> durations = page.log.durations();
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(durations[i], expected[i], 1e-9) << i;
    EXPECT_EQ(page.run.platform.elapsed_ms(), 8000);
}

TEST_F(ScreenshotPageTest, EndsInMode9WithTheCursorAtRow3Column1) {
    const ScreenState& state = page.run.services.screen.state();
    EXPECT_EQ(state.mode(), 9);
    EXPECT_EQ(state.cursor.row, 3);
    EXPECT_EQ(state.cursor.column, 1);
}

TEST_F(ScreenshotPageTest, TheScreenshotsStandAboveTheBox) {
    const BlockPixels first = built_screenshot("fmkit.sc1");
    const BlockPixels second = built_screenshot("fmkit.sc2");
    EXPECT_TRUE(shows_block(screen(), first, 1, 1, 90));
    EXPECT_TRUE(shows_block(screen(), second, 1, 91, 179));
    // Column 0 and row 0 are never drawn on.
    for (int y = 0; y < 350; ++y) ASSERT_EQ(screen().pixel(0, y), 0) << y;
    for (int x = 0; x < 640; ++x) ASSERT_EQ(screen().pixel(x, 0), 0) << x;
}

TEST_F(ScreenshotPageTest, TheTitleAndTheDescriptionAppearInTurn) {
    const Frame& shown = screen();
    EXPECT_EQ(printed_text(shown, 15, 27, 51), "FIELDMARK SKIRMISH KIT...");
    EXPECT_EQ(printed_colours(shown, 15, 27, 51), colours_of(25, 14));

    // First part only, then the second part joined to it, then the over-print.
    EXPECT_EQ(printed_text(at_pause(1), 17, 2, 54), description_first + '\0');
    EXPECT_EQ(printed_text(at_pause(2), 17, 2, 78), description_first + description_second + '\0');
    EXPECT_EQ(printed_colours(at_pause(2), 17, 2, 77), colours_of(76, 14));
    EXPECT_EQ(printed_text(shown, 17, 2, 78), description_first + "... with SCENARIO EDITOR" + '\0');
    EXPECT_EQ(printed_colours(shown, 17, 2, 62), colours_of(61, 14));
    EXPECT_EQ(printed_colours(shown, 17, 63, 77), colours_of(15, 13));
}

TEST_F(ScreenshotPageTest, TheCommentsStandBetweenQuotesOneAfterAnother) {
    struct Comment {
        int row;
        std::string text;
        std::size_t shown_from_pause;
    };
    const Comment comments[] = {
        {19, "... one of the best buys in Shareware", 4},
        {21, "Probably the best wargame I've seen and played", 5},
        {23, "... highly ADDICTIVE game. Should be listed with the FDA!", 6},
    };
    for (const Comment& c : comments) {
        const int last = 2 + static_cast<int>(c.text.size()) + 1;
        EXPECT_EQ(printed_text(screen(), c.row, 2, last + 1), '"' + c.text + '"' + '\0');
        EXPECT_EQ(printed_colours(screen(), c.row, 2, last), colours_of(last - 1, 15));
        EXPECT_EQ(printed_text(at_pause(c.shown_from_pause - 1), c.row, 2, 2), std::string(1, '\0')) << c.row;
        EXPECT_EQ(printed_text(at_pause(c.shown_from_pause), c.row, last, last), "\"") << c.row;
    }
}

// Needs the drawing primitives (Drawing::line): the boxes are drawn by them.
TEST_F(ScreenshotPageTest, TheBlueBoxHasAnOpenOuterFrameAndAClosedInnerOne) {
    const Frame& f = at_pause(0);
    // The outer frame: top edge, left and right edges to the last row; no bottom edge.
    for (int x = 1; x <= 639; ++x) ASSERT_EQ(f.pixel(x, 180), 9) << x;
    for (int y = 180; y <= 349; ++y) {
        ASSERT_EQ(f.pixel(1, y), 9) << y;
        ASSERT_EQ(f.pixel(639, y), 9) << y;
    }
    for (int x = 2; x <= 638; ++x) {
        if (x < 5 || x > 634) {
            ASSERT_EQ(f.pixel(x, 349), 1) << x;
        }
    }
    // The inner frame, all four edges.
    for (int x = 5; x <= 634; ++x) {
        ASSERT_EQ(f.pixel(x, 182), 9) << x;
        ASSERT_EQ(f.pixel(x, 348), 9) << x;
    }
    for (int y = 182; y <= 348; ++y) {
        ASSERT_EQ(f.pixel(5, y), 9) << y;
        ASSERT_EQ(f.pixel(634, y), 9) << y;
    }
    // Blue between the frames and inside the inner one.
    EXPECT_EQ(f.pixel(3, 200), 1);
    EXPECT_EQ(f.pixel(300, 181), 1);
    EXPECT_EQ(f.pixel(300, 250), 1);
    EXPECT_EQ(f.pixel(636, 349), 1);
    // Column 0 stays black beside the box.
    EXPECT_EQ(f.pixel(0, 250), 0);
}

TEST(ScreenshotPage, AScreenshotTooWideIsRefusedWithNothingOfItDrawn) {
    test::TempDir scratch;
    // 639 pixels fit at x 1; 640 do not.
    const BlockPixels wide{640, 3, std::vector<std::uint8_t>(640 * 3, 12)};
    scratch.write("fmkit.sc1", make_memory_image_file(encode_image_block(wide)));
    test::HeadlessRun run({}, ServiceOptions{scratch.path()});
    test::PauseLog log;
    run.services.display.set_observer(&log);
    EXPECT_EQ(run.run([](Services& sv) { show_screenshot_page(sv); }), exit_status_failure);
    EXPECT_TRUE(run.output.str().starts_with("\r\nIllegal function call in module TORVELD  at address "))
        << run.output.str();
    ASSERT_TRUE(log.last.has_value());
    EXPECT_TRUE(std::all_of(log.last->pixels.begin(), log.last->pixels.end(), [](std::uint8_t p) { return p == 0; }));
}

}  // namespace
}  // namespace torveld
