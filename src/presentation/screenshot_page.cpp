// The last page: two screenshots of the advertised game, read from their image
// files, above a framed blue box that fills with a title, a description and
// three quoted comments, one after another.
#include "presentation/presentation.h"

namespace torveld {

namespace {

constexpr int double_quote = 34;

// A comment between double quotes, each quote printed on its own, all on one row.
void print_comment(Services& sv, int row, std::string_view text, float pause_s) {
    Screen& s = sv.screen;
    s.locate(row, 2);
    s.print_text(s.char_text(double_quote), false);
    s.print_text(text, false);
    s.print_text(s.char_text(double_quote), true);
    pause_seconds(sv, pause_s);
}

}  // namespace

void show_screenshot_page(Services& sv) {
    Screen& s = sv.screen;
    ImageFiles& images = sv.images;
    s.set_screen_mode(9);
    // Each screenshot passes through the ImageBuffer: loaded into it from its
    // file, then put from it on the screen. The second overwrites the first.
    images.select_memory_area(ImageFiles::image_buffer_area);
    images.load_memory_image("fmkit.sc1", ImageFiles::image_buffer_offset);
    images.select_memory_area();
    images.put_block(1, 1, ImageFiles::image_buffer_offset, PutAction::copy);
    images.select_memory_area(ImageFiles::image_buffer_area);
    images.load_memory_image("fmkit.sc2", ImageFiles::image_buffer_offset);
    images.select_memory_area();
    images.put_block(1, 91, ImageFiles::image_buffer_offset, PutAction::copy);

    // The box reaches y 350, one row below the screen: its bottom row and the
    // outer frame's bottom edge are cut off, the inner frame shows whole.
    sv.drawing.line(Point{1, 180}, Point{639, 350}, 1, LineForm::filled_box);
    sv.drawing.line(Point{1, 180}, Point{639, 350}, 9, LineForm::outline_box);
    sv.drawing.line(Point{5, 182}, Point{634, 348}, 9, LineForm::outline_box);
    pause_seconds(sv, 1);

    s.set_color(14);
    s.locate(15, 27);
    s.print_text("FIELDMARK SKIRMISH KIT...", true);
    // The description comes in two parts on one row; the second continues
    // where the first left the cursor, at column 54.
    s.locate(17, 2);
    s.print_text(" a prize-winning tactical game of individual battles", false);
    pause_seconds(sv, 0.5F);
    s.print_text("... with scenario editor", true);
    pause_seconds(sv, 0.5F);
    // Over-prints "scenario editor" (columns 63 to 77) in capitals.
    s.set_color(13);
    s.locate(17, 63);
    s.print_text("SCENARIO EDITOR", true);
    pause_seconds(sv, 1);

    s.set_color(15);
    print_comment(sv, 19, "... one of the best buys in Shareware", 1);
    print_comment(sv, 21, "Probably the best wargame I've seen and played", 1);
    print_comment(sv, 23, "... highly ADDICTIVE game. Should be listed with the FDA!", 3);
    s.locate(3, 1);
}

}  // namespace torveld
