// Screen modes, colours, positioning and printing of text.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <string>

#include "failing_allocation.h"
#include "services/screen.h"
#include "test_support.h"

namespace torveld {
namespace {

using test::failure_of;
using test::RecordingFailure;

struct TextScreen : ::testing::Test {
    RecordingFailure failure;
    Screen screen{failure};

    const platform::TextCell& cell(int row, int column) { return screen.state().contents.cell(row, column); }
    TextCursor cursor() { return screen.state().cursor; }
    std::string row_text(int row, int first, int last) {
        std::string s;
        for (int c = first; c <= last; ++c) s += static_cast<char>(cell(row, c).code);
        return s;
    }
};

TEST_F(TextScreen, StartsInTextModeWithBlankCellsInLightGreyOnBlack) {
    EXPECT_EQ(screen.state().mode(), 0);
    EXPECT_EQ((cell(1, 1)), (platform::TextCell{32, 7, 0}));
    EXPECT_EQ(cursor().row, 1);
    EXPECT_EQ(cursor().column, 1);
    EXPECT_FALSE(screen.state().touched);
}

TEST_F(TextScreen, TabWritesBlanksInTheCurrentColoursUpToTheNextStop) {
    screen.set_color(11, 1);
    screen.print_text("\tX", false);
    for (int c = 1; c <= 8; ++c) EXPECT_EQ((cell(1, c)), (platform::TextCell{32, 11, 1})) << c;
    EXPECT_EQ((cell(1, 9)), (platform::TextCell{'X', 11, 1}));
    EXPECT_EQ(cursor().column, 10);
}

struct PrintCase {
    const char* name;
    int row;
    int column;
    std::string text;
    bool line_end;
    int first_row;       // where the first character lands
    int first_column;
    int end_row;         // the cursor afterwards
    int end_column;
};
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintCases : public TextScreen, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintCases, PlacesTextAndCursor) {
    const PrintCase& p = GetParam();
    screen.locate(p.row, p.column);
    screen.print_text(p.text, p.line_end);
    EXPECT_EQ(cell(p.first_row, p.first_column).code, static_cast<std::uint8_t>(p.text[0]));
    EXPECT_EQ(cursor().row, p.end_row);
    EXPECT_EQ(cursor().column, p.end_column);
}

INSTANTIATE_TEST_SUITE_P(
    Printing, PrintCases,
    ::testing::Values(
        PrintCase{"SixtyFourFromColumn9", 3, 9, std::string(64, '\xB1'), true, 3, 9, 4, 1},
        PrintCase{"SixtyFourWithoutLineEnd", 3, 9, std::string(64, '\xB1'), false, 3, 9, 3, 73},
        PrintCase{"IntoColumn80LeavesColumn81", 5, 80, "A", false, 5, 80, 5, 81},
        PrintCase{"LineEndAfterColumn80MovesOnce", 5, 80, "A", true, 5, 80, 6, 1},
        PrintCase{"ThirtyAtColumn60MovesToNextRow", 7, 60, std::string(30, 'x'), false, 8, 1, 8, 31},
        PrintCase{"TwentyOneAtColumn60Fits", 7, 60, std::string(21, 'x'), false, 7, 60, 7, 81},
        PrintCase{"LongTextAtColumn1HasNoLineEndFirst", 7, 1, std::string(100, 'x'), false, 7, 1, 8, 21},
        PrintCase{"LineEndOnRow23GoesDown", 23, 1, "a", true, 23, 1, 24, 1},
        PrintCase{"LineEndOnRow24Scrolls", 24, 1, "a", true, 23, 1, 24, 1},
        PrintCase{"LineEndOnRow25ScrollsAndGoesTo24", 25, 30, "a", true, 25, 30, 24, 1}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

TEST_F(TextScreen, CharacterAfterColumn80WrapsToNextRow) {
    screen.locate(5, 80);
    screen.print_text("A", false);
    screen.print_text("B", false);
    EXPECT_EQ(cell(5, 80).code, 'A');
    EXPECT_EQ(cell(6, 1).code, 'B');
    EXPECT_EQ(cursor().row, 6);
    EXPECT_EQ(cursor().column, 2);
}

TEST_F(TextScreen, ScrollingMovesRows2To24UpAndKeepsRow25) {
    screen.set_color(11, 1);
    screen.locate(1, 1);
    screen.print_text("first", false);
    screen.locate(2, 1);
    screen.print_text("second", false);
    screen.locate(25, 1);
    screen.print_text("bottom", false);
    screen.set_color(14, 4);
    screen.locate(24, 1);
    screen.print_text("last", true);
    EXPECT_EQ(row_text(1, 1, 6), "second");
    EXPECT_EQ(row_text(23, 1, 4), "last");
    // The new row 24 is blank in the current attribute; row 25 never moves.
    EXPECT_EQ((cell(24, 1)), (platform::TextCell{32, 14, 4}));
    EXPECT_EQ(row_text(25, 1, 6), "bottom");
}

TEST_F(TextScreen, ClearFillsEveryRowWithTheCurrentAttribute) {
    screen.set_color(11, 1);
    screen.locate(10, 10);
    screen.clear_screen();
    for (int r : {1, 24, 25}) EXPECT_EQ((cell(r, 80)), (platform::TextCell{32, 11, 1}));
    EXPECT_EQ(cursor().row, 1);
    EXPECT_EQ(cursor().column, 1);
}

TEST_F(TextScreen, SwitchingToTheCurrentModeChangesNothing) {
    screen.print_text("keep", false);
    screen.set_screen_mode(0);
    EXPECT_EQ(row_text(1, 1, 4), "keep");
    EXPECT_EQ(cursor().column, 5);
    EXPECT_TRUE(screen.state().touched);
}

TEST_F(TextScreen, SwitchingModesClearsAndResets) {
    screen.set_color(14, 4);
    screen.locate(5, 5);
    screen.set_screen_mode(12);
    const ScreenState& s = screen.state();
    EXPECT_EQ(s.info.rows, 30);
    EXPECT_EQ(s.contents.pixels.size(), 640u * 480u);
    EXPECT_EQ(s.attribute.foreground, 15);
    EXPECT_EQ(s.cursor.row, 1);
    EXPECT_EQ(s.graphics_cursor.x, 320);
    EXPECT_EQ(s.graphics_cursor.y, 240);
    screen.set_screen_mode(9);
    EXPECT_EQ(screen.state().info.rows, 25);
    EXPECT_EQ(screen.state().graphics_cursor.y, 175);
    EXPECT_EQ(screen.state().contents.pixels.size(), 640u * 350u);
}

// Everything a mode switch sets, compared field by field.
void expect_same_screen(const ScreenState& a, const ScreenState& b) {
    EXPECT_EQ(a.info.mode, b.info.mode);
    EXPECT_EQ(a.info.rows, b.info.rows);
    EXPECT_EQ(a.cursor.row, b.cursor.row);
    EXPECT_EQ(a.cursor.column, b.cursor.column);
    EXPECT_EQ(a.attribute.foreground, b.attribute.foreground);
    EXPECT_EQ(a.attribute.background, b.attribute.background);
    EXPECT_EQ(a.graphics_cursor.x, b.graphics_cursor.x);
    EXPECT_EQ(a.graphics_cursor.y, b.graphics_cursor.y);
    EXPECT_EQ(a.drawing_area.right, b.drawing_area.right);
    EXPECT_EQ(a.drawing_area.bottom, b.drawing_area.bottom);
    EXPECT_EQ(a.contents.mode, b.contents.mode);
    EXPECT_EQ(a.contents.width_px, b.contents.width_px);
    EXPECT_EQ(a.contents.height_px, b.contents.height_px);
    EXPECT_EQ(a.contents.cell_height_px, b.contents.cell_height_px);
    EXPECT_TRUE(a.contents.cells == b.contents.cells);
    EXPECT_TRUE(a.contents.pixels == b.contents.pixels);
    EXPECT_TRUE(a.contents.printed == b.contents.printed);
    EXPECT_TRUE(a.contents.palette == b.contents.palette);
    EXPECT_EQ(a.contents.generation, b.contents.generation);
}

TEST_F(TextScreen, MemoryThatRunsOutForANewModeLeavesTheScreenAsItWas) {
    // Each allocation of the switch fails in turn, until a switch needs no
    // more than those before it. The screen must stay whole in its old mode,
    // so that the failure's report can still be printed on it. A switch to a
    // mode whose screen fits in storage the screen already has (a smaller
    // mode, or back to text mode at the end) allocates nothing at all.
    struct Case {
        const char* what;
        int from_mode;
        int to_mode;
        bool allocates;
    };
    const Case cases[] = {
        {"text mode to mode 12", 0, 12, true},
        {"text mode to mode 9", 0, 9, true},
        {"mode 12 to mode 9", 12, 9, false},
        {"mode 9 back to text mode", 9, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t n = 1;; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            RecordingFailure sink;
            Screen s{sink};
            s.set_screen_mode(c.from_mode);
            s.set_color(c.from_mode == 0 ? 14 : 10, c.from_mode == 0 ? std::optional<int>(1) : std::nullopt);
            s.locate(3, 7);
            s.print_text("before", false);
            const ScreenState before = s.state();
            bool failed = false;
            {
                test::FailingAllocation failing(n);
                try {
                    s.set_screen_mode(c.to_mode);
                } catch (const std::bad_alloc&) {
                    EXPECT_TRUE(failing.failed());
                }
                failed = failing.failed();
            }
            if (!failed) {
                EXPECT_EQ(s.state().mode(), c.to_mode);
                EXPECT_EQ(n > 1, c.allocates);
                break;
            }
            expect_same_screen(s.state(), before);
            // The report goes onto the old screen, with room for every glyph.
            s.write_console("\r\nOut of memory\r\n");
            EXPECT_EQ(s.state().cursor.row, 5);
        }
    }
}

TEST_F(TextScreen, ModePalettesShowTheStandardColours) {
    for (int mode : {9, 12}) {
        screen.set_screen_mode(mode);
        const auto& palette = screen.state().contents.palette;
        EXPECT_EQ(palette[0], (platform::Rgb{0, 0, 0})) << mode;
        EXPECT_EQ(palette[1], (platform::Rgb{0, 0, 170})) << mode;
        EXPECT_EQ(palette[6], (platform::Rgb{170, 85, 0})) << mode;  // brown
        EXPECT_EQ(palette[9], (platform::Rgb{85, 85, 255})) << mode;
        EXPECT_EQ(palette[15], (platform::Rgb{255, 255, 255})) << mode;
    }
}

struct ErrorCase {
    const char* name;
    int mode;
    std::function<void(Screen&)> call;
    bool fails;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ArgumentRanges : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ArgumentRanges, OutOfRangeIsIllegalFunctionCall) {
    RecordingFailure failure;
    Screen screen{failure};
    screen.set_screen_mode(GetParam().mode);
    const auto result = failure_of([&] { GetParam().call(screen); });
    if (GetParam().fails) {
        EXPECT_EQ(result, error::illegal_function_call);
    } else {
        EXPECT_EQ(result, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screen, ArgumentRanges,
    ::testing::Values(
        ErrorCase{"Mode1", 0, [](Screen& s) { s.set_screen_mode(1); }, true},
        ErrorCase{"Mode13", 0, [](Screen& s) { s.set_screen_mode(13); }, true},
        ErrorCase{"Text31On15", 0, [](Screen& s) { s.set_color(31, 15); }, false},
        ErrorCase{"Text32", 0, [](Screen& s) { s.set_color(32, 0); }, true},
        ErrorCase{"TextBackground16", 0, [](Screen& s) { s.set_color(7, 16); }, true},
        ErrorCase{"TextNegative", 0, [](Screen& s) { s.set_color(-1, 0); }, true},
        ErrorCase{"Mode12Foreground15", 12, [](Screen& s) { s.set_color(15); }, false},
        ErrorCase{"Mode12Foreground16", 12, [](Screen& s) { s.set_color(16); }, true},
        ErrorCase{"Mode12SecondNumber", 12, [](Screen& s) { s.set_color(15, 0); }, true},
        ErrorCase{"Mode9Foreground16", 9, [](Screen& s) { s.set_color(16); }, true},
        ErrorCase{"LocateRow25", 0, [](Screen& s) { s.locate(25, 30); }, false},
        ErrorCase{"LocateRow26", 0, [](Screen& s) { s.locate(26, 1); }, true},
        ErrorCase{"LocateRow0", 0, [](Screen& s) { s.locate(0, 1); }, true},
        ErrorCase{"LocateColumn81", 0, [](Screen& s) { s.locate(1, 81); }, true},
        ErrorCase{"LocateColumn0", 0, [](Screen& s) { s.locate(1, 0); }, true},
        ErrorCase{"LocateRow30InMode12", 12, [](Screen& s) { s.locate(30, 80); }, false},
        ErrorCase{"LocateRow26InMode9", 9, [](Screen& s) { s.locate(26, 1); }, true},
        ErrorCase{"RepeatNegative", 0, [](Screen& s) { s.repeat_char(-1, 65); }, true},
        ErrorCase{"CharText256", 0, [](Screen& s) { s.char_text(256); }, true},
        ErrorCase{"CharTextNegative", 0, [](Screen& s) { s.char_text(-1); }, true}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(TextScreen, RepeatCharAndCharText) {
    EXPECT_EQ(screen.repeat_char(0, 65), "");
    EXPECT_EQ(screen.repeat_char(3, 177), "\xB1\xB1\xB1");
    EXPECT_EQ(screen.repeat_char(2, 256 + 65), "AA");
    EXPECT_EQ(screen.char_text(34), "\"");
}

TEST_F(TextScreen, BlinkingAndBackgroundAttributesAreKeptInTheCell) {
    screen.set_color(31, 4);
    screen.print_text("!", false);
    screen.set_color(14, 12);
    screen.print_text("?", false);
    EXPECT_EQ((cell(1, 1)), (platform::TextCell{'!', 31, 4}));
    EXPECT_EQ((cell(1, 2)), (platform::TextCell{'?', 14, 12}));
}

TEST_F(TextScreen, GraphicsScrollMovesPixelRowsAndKeepsTheLastRow) {
    screen.set_screen_mode(12);
    ScreenState& s = screen.mutable_state();
    s.put_pixel(5, 16, 3);    // text row 2
    s.put_pixel(5, 0, 4);     // text row 1: scrolled away
    s.put_pixel(5, 464, 6);   // text row 30: never moves
    s.put_pixel(5, 448, 7);   // text row 29: moves to row 28
    screen.locate(29, 1);
    screen.print_text("", true);
    EXPECT_EQ(s.pixel(5, 0), 3);
    EXPECT_EQ(s.pixel(5, 432), 7);
    EXPECT_EQ(s.pixel(5, 448), 0);
    EXPECT_EQ(s.pixel(5, 464), 6);
}

TEST_F(TextScreen, ConsoleOutputTakesCarriageReturnAndLineFeed) {
    screen.locate(3, 10);
    screen.write_console("\r\nAB\r\nC");
    EXPECT_EQ(cell(4, 1).code, 'A');
    EXPECT_EQ(cell(4, 2).code, 'B');
    EXPECT_EQ(cell(5, 1).code, 'C');
    EXPECT_EQ(cursor().row, 5);
    EXPECT_EQ(cursor().column, 2);
}

}  // namespace
}  // namespace torveld
