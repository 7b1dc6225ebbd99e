// A user comment between double quotes, as the map and the screenshot page
// print them.
#include "presentation/presentation.h"

namespace torveld {

namespace {

constexpr int double_quote = 34;

}  // namespace

void print_quoted_comment(Services& sv, int row, int column, std::string_view text, float pause_s) {
    Screen& s = sv.screen;
    s.locate(row, column);
    // Each quote is printed on its own, all on one row.
    s.print_text(s.char_text(double_quote), false);
    s.print_text(text, false);
    s.print_text(s.char_text(double_quote), true);
    pause_seconds(sv, pause_s);
}

}  // namespace torveld
