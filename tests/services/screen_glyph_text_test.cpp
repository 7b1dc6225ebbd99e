// Text printed in the graphics modes: each character replaces its whole cell
// with the font's glyph in the foreground colour on colour 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "pc/vga/font.h"
#include "services/screen.h"
#include "test_support.h"

namespace torveld {
namespace {

struct ModeCase {
    int mode;
    int cell_height_px;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "Mode" << c.mode; }

class GlyphText : public testing::TestWithParam<ModeCase> {};

TEST_P(GlyphText, PrintsGlyphPixelsInTheForegroundAndClearsTheRestOfTheCell) {
    const ModeCase c = GetParam();
    test::RecordingFailure failure;
    Screen screen(failure);
    screen.set_screen_mode(c.mode);
    const ScreenState& state = screen.state();
    // A drawing under the text: the whole screen in colour 5.
    screen.mutable_state().contents.pixels.assign(state.contents.pixels.size(), 5);

    constexpr std::string_view text = "User";
    screen.set_color(11);
    screen.locate(3, 14);
    screen.print_text(text, false);

    const int x0 = 8 * 13;                   // column 14
    const int y0 = c.cell_height_px * 2;     // row 3
    const int x1 = x0 + 8 * static_cast<int>(text.size());
    const int y1 = y0 + c.cell_height_px;
    EXPECT_EQ(state.cursor.column, 18);
    for (int y = 0; y < state.info.height_px; ++y) {
        for (int x = 0; x < state.info.width_px; ++x) {
            std::uint8_t expected = 5;
            if (x >= x0 && x < x1 && y >= y0 && y < y1) {
                const auto code = static_cast<std::uint8_t>(text[static_cast<std::size_t>((x - x0) / 8)]);
                const std::uint8_t bits = vga::glyph(code, c.cell_height_px)[static_cast<std::size_t>(y - y0)];
                expected = (bits & (0x80 >> ((x - x0) % 8))) != 0 ? 11 : 0;
            }
            ASSERT_EQ(state.pixel(x, y), expected) << "mode " << c.mode << " pixel " << x << ", " << y;
        }
    }
    // The glyphs are not blank, so the check above met foreground pixels.
    EXPECT_GT(std::count(state.contents.pixels.begin(), state.contents.pixels.end(), 11), 100);
}

INSTANTIATE_TEST_SUITE_P(BothGraphicsModes, GlyphText, testing::Values(ModeCase{12, 16}, ModeCase{9, 14}),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                             return "Mode" + std::to_string(info.param.mode);
                         });

}  // namespace
}  // namespace torveld
