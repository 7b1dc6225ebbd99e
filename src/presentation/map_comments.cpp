// Over the finished map: a heading and five quoted user comments, printed one
// at a time with a pause after each, the last pause longer.
#include <array>
#include <string_view>

#include "presentation/presentation.h"
#include "services/colour_numbers.h"

namespace torveld {

namespace {

using namespace colour;
constexpr int comment_column = 5;

struct MapComment {
    int row;
    std::string_view text;
    float pause_s;
};

constexpr std::array<MapComment, 5> map_comments{{
    {5, "... simple, subtle, and addictive !", 1},
    {8, "This game is fantastic. A MUST for Civil War buffs !", 1},
    {11, "Excellent game ! The BEST IBM game I've EVER downloaded!", 1},
    {14, "I'd just like to say that I LOVE this game!", 1},
    {17, "... more enjoyable hours per dollar than any other game", 3},
}};

}  // namespace

void show_map_comments(Services& sv) {
    Screen& s = sv.screen;
    s.set_color(light_cyan);
    s.locate(3, 14);
    s.print_text("User Comments on Grand Column Tactician", true);
    s.set_color(white);
    pause_seconds(sv, 1);
    for (const MapComment& comment : map_comments) {
        print_quoted_comment(sv, comment.row, comment_column, comment.text, comment.pause_s);
    }
}

}  // namespace torveld
