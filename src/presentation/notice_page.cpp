// The first page: the shareware notice in text mode, a box of shaded blocks in
// light cyan on blue with some words over-printed in other colours, and the
// registration contact below it.
#include <string>
#include <string_view>

#include "presentation/presentation.h"
#include "services/colour_numbers.h"

namespace torveld {

namespace {

using namespace colour;

constexpr int shaded_block = 177;
constexpr char check_mark = '\xFB';
constexpr std::size_t body_bytes = 62;

// A notice line: a tab (blanks up to column 9), a shaded block, the body of
// exactly 62 bytes (the blanks before the text, the text, blanks after it)
// and a shaded block in column 72.
std::string notice_line(std::size_t blanks_before, std::string_view text) {
    std::string line = "\t\xB1";
    std::string body(blanks_before, ' ');
    body += text;
    body.resize(body_bytes, ' ');
    line += body;
    line += '\xB1';
    return line;
}

std::string checked(std::string_view text) { return std::string{check_mark, ' '} + std::string(text); }

void print_border_row(Services& sv, int row) {
    sv.screen.locate(row, 9);
    sv.screen.print_text(sv.screen.repeat_char(64, shaded_block), true);
}

void print_notice_line(Services& sv, std::size_t blanks_before, std::string_view text) {
    sv.screen.print_text(notice_line(blanks_before, text), true);
}

}  // namespace

void show_notice_page(Services& sv) {
    Screen& s = sv.screen;
    s.set_screen_mode(0);
    s.set_color(light_cyan, blue);
    s.clear_screen();

    print_border_row(sv, 3);
    print_notice_line(sv, 1, "Iron Meridian is offered as SHAREWARE, which lets you try");
    print_notice_line(sv, 1, "before you buy. If you enjoy this game and are continuing");
    print_notice_line(sv, 1, "to play, you should register with the Author.");
    print_notice_line(sv, 1, "See the file REGISTER.DOC for full details.");
    print_border_row(sv, 8);
    print_notice_line(sv, 1, "With registration you get all the latest features, technical");
    print_notice_line(sv, 1, "support and upgrade notices. At $12 it is a superior value.");
    print_border_row(sv, 11);
    print_notice_line(sv, 1, "Other games available are:");
    print_notice_line(sv, 1, checked("Grand Column Tactician - similar to IMR but with features"));
    print_notice_line(sv, 23, "related to the American Civil War.");
    print_notice_line(sv, 1, checked("FIELDMARK SKIRMISH KIT - a prize-winning tactical level"));
    print_notice_line(sv, 23, "game and editor for individual battles.");
    print_notice_line(sv, 1, "Each is $10 to register.");
    print_border_row(sv, 18);
    print_notice_line(sv, 1, "BONUS: Register IMR and one other game for only $19 !");
    print_notice_line(sv, 1, "DOUBLE BONUS: Register ALL 3 for only $25 for hours of fun !");
    print_border_row(sv, 21);

    s.set_color(yellow, red);
    s.locate(4, 11);
    s.print_text("Iron Meridian", true);
    s.set_color(black, red);
    s.locate(13, 13);
    s.print_text("Grand Column Tactician", true);
    s.set_color(black, light_grey);
    s.locate(15, 13);
    s.print_text("FIELDMARK SKIRMISH KIT", true);
    s.set_color(white + blinking, blue);
    s.locate(19, 11);
    s.print_text("BONUS!", true);
    s.set_color(white + blinking, red);
    s.locate(20, 11);
    s.print_text("DOUBLE BONUS!", true);

    // The registration contact, below the box.
    s.set_color(white, black);
    s.locate(22, 36);
    s.print_text("Hal Brenwick", true);
    s.locate(23, 32);
    s.print_text("418 Copperfield Drive", true);
    s.locate(24, 30);
    s.print_text("Riverton, WY 82501, U.S.A.", false);
    s.locate(3, 1);
}

}  // namespace torveld
