// The screenshot page and the whole show, headless, with the two screenshot
// files the build draws: the pictures where they belong, the framed box, the
// texts with their colours and over-print, the pauses, and the end after a
// missing file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "presentation/presentation.h"
#include "services/image_block.h"
#include "temp_dir.h"
#include "test_support.h"

namespace torveld {
namespace {

namespace fs = std::filesystem;
using platform::Frame;

const fs::path screenshot_dir = TORVELD_SCREENSHOT_DIR;

// Every pause with the screen as it stood when the pause began, and the last
// screen before the display was given back.
class PauseLog : public DisplayObserver {
public:
    struct Pause {
        Frame frame;
        double begin_s = 0;
        double end_s = 0;
        [[nodiscard]] double duration_s() const { return end_s - begin_s; }
    };
    void pause_begins(const Frame& frame, double now_s) override { pauses.push_back({frame, now_s, now_s}); }
    void pause_ends(double now_s) override { pauses.back().end_s = now_s; }
    void final_screen(const Frame& frame) override { last = frame; }

    [[nodiscard]] std::vector<double> durations() const {
        std::vector<double> d;
        for (const Pause& p : pauses) d.push_back(p.duration_s());
        return d;
    }

    std::vector<Pause> pauses;
    std::optional<Frame> last;
};

// A headless run that looks for the image files in directory.
struct PageRun {
    explicit PageRun(const fs::path& directory) : run({}, ServiceOptions{directory}) {
        run.services.display.set_observer(&log);
    }
    test::HeadlessRun run;
    PauseLog log;
};

std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The block of one of the built screenshot files.
BlockPixels screenshot(const std::string& name) {
    const std::vector<std::uint8_t> file = read_file(screenshot_dir / name);
    EXPECT_GE(file.size(), memory_image_header_bytes) << name;
    std::optional<BlockPixels> block =
        decode_image_block(std::span(file).subspan(std::min(file.size(), memory_image_header_bytes)));
    EXPECT_TRUE(block.has_value()) << name;
    return block.value_or(BlockPixels{});
}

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

// Whether the frame shows the block with its upper-left pixel at (x, y),
// through the last visible row (rows at last_y or below are not compared).
::testing::AssertionResult shows_block(const Frame& frame, const BlockPixels& block, int x, int y, int last_y) {
    for (int by = 0; by < block.height_px && y + by <= last_y; ++by) {
        for (int bx = 0; bx < block.width_px; ++bx) {
            if (frame.pixel(x + bx, y + by) != block.at(bx, by)) {
                return ::testing::AssertionFailure() << "pixel " << x + bx << ", " << y + by;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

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

    PageRun page{screenshot_dir};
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
    const BlockPixels first = screenshot("fmkit.sc1");
    const BlockPixels second = screenshot("fmkit.sc2");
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

// ---- The whole show ------------------------------------------------------------

// Needs the map comments and the drawing primitives: six of the fourteen
// pauses belong to the map page.
TEST(WholeShow, RunsFromStartToEndInFourteenPausesOf115Seconds) {
    PageRun show(screenshot_dir);
    EXPECT_EQ(show.run.run([](Services& sv) { run_presentation(sv); }), exit_status_orderly);
    const std::vector<double> expected{99, 1, 1, 1, 1, 1, 3, 1, 0.5, 0.5, 1, 1, 1, 3};
    const std::vector<double> durations = show.log.durations();
    ASSERT_EQ(durations.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(durations[i], expected[i], 1e-9) << i;
    EXPECT_NEAR(std::accumulate(durations.begin(), durations.end(), 0.0), 115.0, 1e-9);
    EXPECT_EQ(show.run.platform.elapsed_ms(), 115'000);
    // The show ends on a cleared text screen, with nothing written.
    EXPECT_EQ(show.run.services.screen.state().mode(), 0);
    EXPECT_EQ(show.run.output.str(), "");
}

// The address in a report of 53 "File not found", or the empty string when
// the output is not exactly such a report.
std::string file_not_found_address(const std::string& output) {
    const std::string head = "\r\nFile not found in module TORVELD  at address ";
    const std::string tail = "\r\n";
    if (output.size() != head.size() + 9 + tail.size() || !output.starts_with(head) || !output.ends_with(tail)) return {};
    const std::string address = output.substr(head.size(), 9);
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        const bool hex_digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (i == 4 ? c != ':' : !hex_digit) return {};
    }
    return address;
}

// Runs the whole show with only the named files of the built ones present and
// gives the address in the report.
std::string failing_show(const std::vector<std::string>& present, PauseLog& log, int& status) {
    test::TempDir scratch;
    for (const std::string& name : present) fs::copy_file(screenshot_dir / name, scratch.path() / name);
    test::HeadlessRun run({}, ServiceOptions{scratch.path()});
    run.services.display.set_observer(&log);
    status = run.run([](Services& sv) { run_presentation(sv); });
    const std::string address = file_not_found_address(run.output.str());
    EXPECT_FALSE(address.empty()) << run.output.str();
    return address;
}

TEST(WholeShow, AMissingSecondFileEndsWithTheFirstScreenshotShown) {
    PauseLog log;
    int status = 0;
    const std::string address = failing_show({"fmkit.sc1"}, log, status);
    EXPECT_EQ(status, exit_status_failure);
    ASSERT_TRUE(log.last.has_value());
    const Frame& f = *log.last;
    EXPECT_EQ(f.mode, 9);
    EXPECT_TRUE(shows_block(f, screenshot("fmkit.sc1"), 1, 1, 349));
    for (int y = 91; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) ASSERT_EQ(f.pixel(x, y), 0) << x << ", " << y;
    }
    // No pause of the screenshot page ran.
    EXPECT_LE(log.pauses.size(), 7u);

    PauseLog first_log;
    EXPECT_NE(failing_show({"fmkit.sc2"}, first_log, status), address) << "each load has an address of its own";
}

TEST(WholeShow, AMissingFirstFileLeavesTheClearedScreen) {
    PauseLog log;
    int status = 0;
    failing_show({}, log, status);
    EXPECT_EQ(status, exit_status_failure);
    ASSERT_TRUE(log.last.has_value());
    EXPECT_EQ(log.last->mode, 9);
    EXPECT_TRUE(std::all_of(log.last->pixels.begin(), log.last->pixels.end(), [](std::uint8_t p) { return p == 0; }));
}

TEST(WholeShow, AScreenshotTooWideIsRefusedWithNothingOfItDrawn) {
    test::TempDir scratch;
    // 639 pixels fit at x 1; 640 do not.
    const BlockPixels wide{640, 3, std::vector<std::uint8_t>(640 * 3, 12)};
    scratch.write("fmkit.sc1", make_memory_image_file(encode_image_block(wide)));
    test::HeadlessRun run({}, ServiceOptions{scratch.path()});
    PauseLog log;
    run.services.display.set_observer(&log);
    EXPECT_EQ(run.run([](Services& sv) { show_screenshot_page(sv); }), exit_status_failure);
    EXPECT_TRUE(run.output.str().starts_with("\r\nIllegal function call in module TORVELD  at address "))
        << run.output.str();
    ASSERT_TRUE(log.last.has_value());
    EXPECT_TRUE(std::all_of(log.last->pixels.begin(), log.last->pixels.end(), [](std::uint8_t p) { return p == 0; }));
}

// ---- The screenshot files themselves ---------------------------------------------

TEST(ScreenshotFiles, HoldBlocksThatFillTheSpaceAboveTheBox) {
    struct Expected {
        const char* name;
        int height_px;
    };
    for (const Expected e : {Expected{"fmkit.sc1", 90}, Expected{"fmkit.sc2", 89}}) {
        const std::vector<std::uint8_t> file = read_file(screenshot_dir / e.name);
        ASSERT_GE(file.size(), memory_image_header_bytes) << e.name;
        const MemoryImageHeader header = read_memory_image_header(file);
        EXPECT_EQ(header.signature, memory_image_signature);
        EXPECT_EQ(header.length, image_block_bytes(639, static_cast<std::size_t>(e.height_px))) << e.name;
        EXPECT_EQ(file.size(), memory_image_header_bytes + header.length) << e.name;
        const BlockPixels block = screenshot(e.name);
        EXPECT_EQ(block.width_px, 639) << e.name;
        EXPECT_EQ(block.height_px, e.height_px) << e.name;
    }
}

// Needs the drawing primitives and the glyphs: the pictures are drawn with them.
TEST(ScreenshotFiles, ArePicturesInManyColoursNotBlankScreens) {
    for (const char* name : {"fmkit.sc1", "fmkit.sc2"}) {
        const BlockPixels block = screenshot(name);
        std::array<std::size_t, 16> counts{};
        for (const std::uint8_t p : block.pixels) ++counts[p];
        const auto colours_used = std::count_if(counts.begin(), counts.end(), [](std::size_t n) { return n > 0; });
        EXPECT_GE(colours_used, 12) << name;
        // Most of the picture is drawn on, not left black.
        EXPECT_LT(counts[0], block.pixels.size() / 3) << name;
    }
}

}  // namespace
}  // namespace torveld
