// The last page: two screenshots of the advertised game, read from their image
// files, above a framed blue box that fills with a title, a description and
// three quoted comments, one after another.
#include "presentation/presentation.h"
#include "services/colour_numbers.h"

namespace torveld {

namespace {

using namespace colour;
constexpr int comment_column = 2;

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
    sv.drawing.line(Point{1, 180}, Point{639, 350}, blue, LineForm::filled_box);
    sv.drawing.line(Point{1, 180}, Point{639, 350}, light_blue, LineForm::outline_box);
    sv.drawing.line(Point{5, 182}, Point{634, 348}, light_blue, LineForm::outline_box);
    pause_seconds(sv, 1);

    s.set_color(yellow);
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
    s.set_color(light_magenta);
    s.locate(17, 63);
    s.print_text("SCENARIO EDITOR", true);
    pause_seconds(sv, 1);

    s.set_color(white);
    print_quoted_comment(sv, 19, comment_column, "... one of the best buys in Shareware", 1);
    print_quoted_comment(sv, 21, comment_column, "Probably the best wargame I've seen and played", 1);
    print_quoted_comment(sv, 23, comment_column, "... highly ADDICTIVE game. Should be listed with the FDA!", 3);
    s.locate(3, 1);
}

}  // namespace torveld
