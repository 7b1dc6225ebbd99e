// The printed words as a reader reads them: the runs of one row, text as it
// stands after over-prints, the frame and blanks around it left out, the code
// page decoded, scrolling and clearing followed.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "services/screen.h"
#include "services/text_record.h"
#include "test_support.h"

namespace torveld {

// Lines as the failures show them.
void PrintTo(const TextLine& line, std::ostream* out) {
    *out << "{" << line.row << ", " << line.column << ", \"" << line.text << "\"}";
}

namespace {

using test::RecordingFailure;

struct TextCase {
    const char* name;
    std::function<void(Screen&)> print;
    std::vector<TextLine> new_lines;
};

// Each case starts on a cleared text screen whose text has been told.
const TextCase text_cases[] = {
    {"prints that continue each other are one line",
     [](Screen& s) {
         s.locate(5, 5);
         s.print_text("\"", false);
         s.print_text("simple, subtle", false);
         s.print_text("\"", true);
     },
     {{5, 5, "\"simple, subtle\""}}},
    {"a line is read as it stands after a print over it",
     [](Screen& s) {
         s.locate(19, 1);
         s.print_text("\t\xB1 BONUS: Register now \xB1", true);
         s.locate(19, 11);
         s.print_text("BONUS!", true);
     },
     {{19, 11, "BONUS! Register now"}}},
    {"a print that continues a line after a gap of its own is a line of its own",
     [](Screen& s) {
         s.locate(17, 2);
         s.print_text(" a prize-winning game", false);
         s.locate(17, 40);
         s.print_text("SCENARIO", true);
         s.locate(17, 23);
         s.print_text("... with", false);
     },
     {{17, 3, "a prize-winning game... with"}, {17, 40, "SCENARIO"}}},
    {"lines keep the order they were begun in, not the order of the rows",
     [](Screen& s) {
         s.locate(24, 45);
         s.print_text("TITLE", false);
         s.locate(3, 14);
         s.print_text("Heading", true);
     },
     {{24, 45, "TITLE"}, {3, 14, "Heading"}}},
    {"a text longer than the row goes on as a line of the next row",
     [](Screen& s) { s.print_text(std::string(78, 'a') + "bc" + "def", false); },
     {{1, 1, std::string(78, 'a') + "bc"}, {2, 1, "def"}}},
    {"shaded blocks, box lines and blanks alone are no line",
     [](Screen& s) {
         s.locate(3, 9);
         s.print_text(s.repeat_char(64, 177), true);
         s.print_text("\xC9\xCD\xCD\xBB   \xDB", true);
     },
     {}},
    {"characters are those of the code page",
     [](Screen& s) { s.print_text("\xFB caf\x82 \x9C" "5 \x01", true); },
     {{1, 1, "√ café £5 ☺"}}},
    {"a scroll moves the lines of the scrolled rows up, the top row's is gone, the last row's stays",
     [](Screen& s) {
         s.locate(1, 1);
         s.print_text("top", true);
         s.locate(10, 3);
         s.print_text("middle", true);
         s.locate(25, 1);
         s.print_text("bottom", true);
     },
     {{9, 3, "middle"}, {25, 1, "bottom"}}},
    {"a line on the last row of the scroll region moves up with it, the blank row under it holds none",
     [](Screen& s) {
         s.locate(23, 7);
         s.print_text("above the edge", false);
         s.locate(24, 5);
         s.print_text("on the edge", false);
         s.locate(25, 1);
         s.print_text("below", true);
     },
     {{22, 7, "above the edge"}, {23, 5, "on the edge"}, {25, 1, "below"}}},
    {"clearing the screen drops what was printed before it",
     [](Screen& s) {
         s.print_text("gone", true);
         s.clear_screen();
         s.locate(2, 2);
         s.print_text("kept", true);
     },
     {{2, 2, "kept"}}},
};

TEST(TextRecord, TellsTheLinesPrintedSinceItLastTold) {
    for (const TextCase& c : text_cases) {
        SCOPED_TRACE(c.name);
        RecordingFailure failure;
        Screen screen(failure);
        screen.clear_screen();
        screen.take_shown_text();
        c.print(screen);
        EXPECT_EQ(screen.take_shown_text().new_lines, c.new_lines);
    }
}

TEST(TextRecord, ANewPageIsToldOnceAfterEveryClearingOrModeSwitch) {
    RecordingFailure failure;
    Screen screen(failure);
    // The screen the program starts with is a page of its own.
    EXPECT_TRUE(screen.take_shown_text().new_page);
    screen.print_text("words", true);
    EXPECT_FALSE(screen.take_shown_text().new_page);
    screen.clear_screen();
    EXPECT_TRUE(screen.take_shown_text().new_page);
    EXPECT_FALSE(screen.take_shown_text().new_page);
    // Selecting the current mode changes nothing; another mode clears.
    screen.set_screen_mode(0);
    EXPECT_FALSE(screen.take_shown_text().new_page);
    screen.set_screen_mode(12);
    const ShownText map = screen.take_shown_text();
    EXPECT_TRUE(map.new_page);
    EXPECT_TRUE(map.page.empty());
}

TEST(TextRecord, ReadsTheCharactersPrintedIntoTheGraphicsModesCells) {
    RecordingFailure failure;
    Screen screen(failure);
    screen.set_screen_mode(9);
    screen.take_shown_text();
    screen.set_color(14);
    screen.locate(15, 27);
    screen.print_text("FIELDMARK", true);
    screen.locate(3, 1);
    screen.print_text("\"Quote\xFB\"", false);
    const ShownText shown = screen.take_shown_text();
    const std::vector<TextLine> expected{{15, 27, "FIELDMARK"}, {3, 1, "\"Quote√\""}};
    EXPECT_EQ(shown.new_lines, expected);
    // Nothing new since: the next telling has no lines, and the page still
    // holds both, top to bottom.
    const ShownText again = screen.take_shown_text();
    EXPECT_TRUE(again.new_lines.empty());
    const std::vector<TextLine> page{{3, 1, "\"Quote√\""}, {15, 27, "FIELDMARK"}};
    EXPECT_EQ(again.page, page);
}

TEST(TextRecord, ThePageIsEveryRowWithTextAsItStands) {
    RecordingFailure failure;
    Screen screen(failure);
    screen.locate(17, 2);
    screen.print_text(" a game", false);
    screen.take_shown_text();
    screen.print_text("... with editor", true);
    screen.locate(17, 18);
    screen.print_text("EDITOR", true);
    const ShownText shown = screen.take_shown_text();
    const std::vector<TextLine> new_lines{{17, 9, "... with EDITOR"}};
    EXPECT_EQ(shown.new_lines, new_lines);
    const std::vector<TextLine> page{{17, 3, "a game... with EDITOR"}};
    EXPECT_EQ(shown.page, page);
}

TEST(TextRecord, ReadsAStretchOfARowWithinTheScreen) {
    RecordingFailure failure;
    Screen screen(failure);
    screen.locate(2, 70);
    screen.print_text("  edge \xB1", false);
    const platform::Frame& frame = screen.state().contents;
    EXPECT_EQ(read_text_line(frame, 2, 60, 200), (TextLine{2, 72, "edge"}));
    EXPECT_EQ(read_text_line(frame, 2, 76, 80).text, "");
    EXPECT_EQ(read_text_line(frame, 2, -5, 73), (TextLine{2, 72, "ed"}));
}

}  // namespace
}  // namespace torveld
