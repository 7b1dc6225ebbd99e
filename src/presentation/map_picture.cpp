// The second page: a hand-drawn map in screen mode 12. A green field in a
// light-green frame, light-green and blue lines across it, four areas painted
// blue, a light-cyan label under a light-cyan box, the title in light magenta,
// and last the twenty flags. The order matters: each fill paints what the
// steps before it left, bounded by the light-green pixels there at that
// moment, and everything drawn later lies on top.
#include "presentation/map_picture.h"

#include <array>
#include <initializer_list>
#include <optional>

#include "presentation/presentation.h"
#include "services/colour_numbers.h"

namespace torveld {

namespace {

using namespace colour;
constexpr std::optional<int> default_colour = std::nullopt;

constexpr LineForm outline = LineForm::outline_box;

// A line from the first point to the second, then on to each further point.
void polyline(Services& sv, std::optional<int> colour, std::initializer_list<Point> points,
              CallSite site = CallSite::current()) {
    const Point* p = points.begin();
    sv.drawing.line(p[0], p[1], colour, LineForm::straight, site);
    for (p += 2; p != points.end(); ++p) sv.drawing.line_to(*p, colour, site);
}

// Carries the polyline on from the GraphicsCursor through the points.
void continue_polyline(Services& sv, std::optional<int> colour, std::initializer_list<Point> points,
                       CallSite site = CallSite::current()) {
    for (const Point& p : points) sv.drawing.line_to(p, colour, site);
}

using MapStep = void (*)(Services&);

constexpr std::array<MapStep, map_picture_step_count> map_steps{{
    /* 1 */ [](Services& sv) { sv.screen.set_screen_mode(12); },
    /* 2 */ [](Services& sv) { sv.drawing.line(Point{1, 16}, Point{527, 440}, light_green, outline); },
    /* 3 */ [](Services& sv) { sv.drawing.flood_fill({200, 200}, green, light_green); },
    /* 4 */ [](Services& sv) { sv.screen.set_color(light_green); },
    /* 5 */ [](Services& sv) { polyline(sv, default_colour, {{105, 190}, {150, 190}, {150, 185}, {290, 185}}); },
    /* 6 */
    [](Services& sv) {
        polyline(sv, default_colour,
                 {{276, 185}, {301, 175}, {305, 160}, {310, 155}, {305, 145}, {300, 125}, {290, 110}});
    },
    /* 7 */
    [](Services& sv) {
        continue_polyline(sv, blue,
                          {{275, 95},  {270, 95},  {260, 100}, {250, 100}, {240, 90},  {235, 85},  {230, 85},
                           {220, 90},  {220, 100}, {210, 105}, {205, 115}, {195, 125}, {170, 130}, {165, 135},
                           {130, 140}, {120, 150}, {120, 160}, {115, 165}, {105, 170}, {105, 190}});
    },
    /* 8 */
    [](Services& sv) {
        polyline(sv, default_colour,
                 {{290, 185}, {320, 185}, {320, 185}, {315, 195}, {302, 210}, {290, 215}, {275, 230}, {260, 241},
                  {260, 241}, {70, 241}});
    },
    /* 9 */ [](Services& sv) { polyline(sv, blue, {{105, 190}, {95, 200}, {80, 220}, {70, 241}}); },
    /* 10 */
    [](Services& sv) {
        polyline(sv, default_colour,
                 {{143, 241}, {145, 405}, {135, 400}, {125, 400}, {115, 405}, {110, 400}, {110, 390}, {115, 380},
                  {115, 375}, {50, 375}});
    },
    /* 11 */ [](Services& sv) { sv.drawing.line(Point{115, 375}, Point{60, 375}); },
    /* 12 */
    [](Services& sv) { polyline(sv, blue, {{70, 241}, {65, 280}, {60, 295}, {65, 325}, {65, 335}, {50, 375}}); },
    /* 13 */ [](Services& sv) { sv.drawing.line(Point{215, 241}, Point{232, 375}); },
    /* 14 */
    [](Services& sv) {
        polyline(sv, default_colour, {{176, 395}, {181, 410}, {166, 415}, {161, 400}, {156, 405}, {146, 405}});
    },
    /* 15 */ [](Services& sv) { polyline(sv, default_colour, {{176, 395}, {176, 385}, {231, 385}}); },
    /* 16 */
    [](Services& sv) {
        polyline(sv, default_colour, {{261, 241}, {296, 241}, {291, 265}, {350, 340}, {336, 390}, {366, 440}});
    },
    /* 17 */
    [](Services& sv) { polyline(sv, default_colour, {{336, 385}, {325, 385}, {320, 388}, {245, 388}, {230, 385}}); },
    /* 18 */
    [](Services& sv) {
        polyline(sv, default_colour,
                 {{180, 410}, {195, 410}, {215, 415}, {225, 425}, {255, 420}, {265, 420}, {270, 425}, {275, 440}});
    },
    /* 19 */
    [](Services& sv) {
        polyline(sv, default_colour, {{347, 409}, {343, 409}, {343, 431}, {346, 431}, {346, 412}, {349, 412}});
    },
    /* 20 */ [](Services& sv) { sv.drawing.line(Point{347, 411}, Point{350, 411}, blue); },
    /* 21 */ [](Services& sv) { sv.drawing.line(Point{353, 333}, Point{358, 336}, light_green, outline); },
    /* 22 */
    [](Services& sv) {
        polyline(sv, default_colour,
                 {{290, 241}, {305, 240}, {345, 240}, {350, 250}, {380, 250}, {415, 280}, {385, 315}, {380, 320},
                  {375, 325}, {350, 330}, {350, 340}});
    },
    /* 23 */
    [](Services& sv) {
        polyline(sv, default_colour,
                 {{320, 185}, {500, 185}, {505, 190}, {490, 195}, {490, 205}, {505, 205}, {500, 215},
                  {485, 220}, {490, 225}, {500, 225}, {500, 230}, {490, 235}, {488, 240}, {480, 241},
                  {460, 250}, {455, 255}, {440, 265}, {439, 270}, {425, 278}, {415, 280}});
    },
    /* 24 */ [](Services& sv) { sv.drawing.line(Point{510, 190}, Point{513, 200}, default_colour, outline); },
    /* 25 */
    [](Services& sv) {
        polyline(sv, default_colour,
                 {{510, 206}, {510, 226}, {500, 236}, {502, 241}, {512, 228}, {512, 208}, {510, 206}});
    },
    /* 26 */ [](Services& sv) { sv.screen.set_color(light_green); },
    /* 27 */
    [](Services& sv) {
        polyline(sv, default_colour,
                 {{500, 185}, {505, 180}, {505, 175}, {500, 170}, {490, 165}, {495, 160}, {490, 155},
                  {485, 150}, {495, 155}, {495, 145}, {490, 140}, {485, 130}, {470, 120}, {470, 110},
                  {475, 120}, {485, 120}, {485, 115}, {480, 100}, {485, 90},  {495, 80},  {500, 80},
                  {500, 85},  {495, 90},  {495, 100}, {495, 115}, {500, 120}, {500, 130}, {515, 135},
                  {515, 140}, {510, 160}, {520, 145}, {525, 120}, {525, 115}, {515, 85},  {527, 95}});
    },
    /* 28 */ [](Services& sv) { sv.drawing.flood_fill({500, 400}, blue, light_green); },
    /* 29 */ [](Services& sv) { sv.drawing.flood_fill({510, 110}, green); },
    /* 30 */
    [](Services& sv) {
        polyline(sv, blue, {{291, 111}, {301, 101}, {316, 96}, {331, 76}, {345, 51}, {351, 30}, {370, 35}});
    },
    /* 31 */ [](Services& sv) { polyline(sv, default_colour, {{351, 16}, {351, 54}, {527, 54}}); },
    /* 32 */
    [](Services& sv) { polyline(sv, default_colour, {{381, 54}, {381, 81}, {431, 66}, {456, 81}, {471, 111}}); },
    /* 33 */ [](Services& sv) { sv.drawing.line(Point{226, 85}, Point{226, 16}); },
    /* 34 */
    [](Services& sv) { polyline(sv, blue, {{50, 375}, {60, 395}, {105, 405}, {110, 420}, {125, 438}}); },
    /* 35 */
    [](Services& sv) {
        polyline(sv, default_colour,
                 {{110, 398}, {105, 398}, {90, 396}, {90, 400}, {105, 402}, {120, 415}, {115, 420}, {125, 435},
                  {120, 440}, {110, 425}, {100, 435}, {90, 440}, {50, 430}, {25, 435}, {1, 435}});
    },
    /* 36 */ [](Services& sv) { sv.drawing.flood_fill({250, 430}, blue, light_green); },
    /* 37 */ [](Services& sv) { sv.drawing.flood_fill({110, 439}, blue, light_green); },
    /* 38 */ [](Services& sv) { sv.drawing.flood_fill({50, 439}, blue, light_green); },
    /* 39 */ [](Services& sv) { sv.drawing.line(Point{1, 300}, Point{61, 300}); },
    /* 40 */
    [](Services& sv) { polyline(sv, default_colour, {{91, 205}, {71, 205}, {76, 190}, {71, 185}, {1, 185}}); },
    /* 41 */
    [](Services& sv) {
        polyline(sv, blue,
                 {{106, 170}, {91, 140}, {71, 120}, {76, 110}, {76, 95}, {71, 90}, {61, 95}, {56, 85}, {50, 35},
                  {46, 20}});
    },
    /* 42 */ [](Services& sv) { continue_polyline(sv, default_colour, {{38, 16}}); },
    /* 43 */ [](Services& sv) { sv.drawing.line(Point{46, 20}, Point{61, 17}, blue); },
    /* 44 */ [](Services& sv) { sv.drawing.line(Point{150, 17}, Point{150, 110}); },
    /* 45 */ [](Services& sv) { continue_polyline(sv, blue, {{147, 125}, {140, 138}}); },
    /* 46 */ [](Services& sv) { polyline(sv, blue, {{1, 80}, {15, 77}, {25, 95}, {50, 98}, {75, 96}}); },
    /* 47 */
    [](Services& sv) {
        polyline(sv, blue,
                 {{120, 160}, {130, 200}, {135, 240}, {130, 247}, {160, 250}, {200, 260}, {240, 244}, {245, 240},
                  {270, 200}});
    },
    /* 48 */
    [](Services& sv) { polyline(sv, blue, {{120, 160}, {140, 200}, {160, 210}, {200, 208}, {240, 170}}); },
    /* 49 */ [](Services& sv) { polyline(sv, blue, {{161, 400}, {155, 320}, {145, 300}}); },
    /* 50 */ [](Services& sv) { polyline(sv, blue, {{161, 400}, {170, 370}, {200, 350}}); },
    /* 51 */
    [](Services& sv) { polyline(sv, blue, {{230, 425}, {231, 385}, {233, 350}, {240, 330}, {270, 290}}); },
    /* 52 */ [](Services& sv) { polyline(sv, blue, {{381, 81}, {431, 66}, {456, 81}, {471, 111}}); },
    /* 53 */ [](Services& sv) { polyline(sv, blue, {{485, 150}, {455, 145}, {400, 150}}); },
    /* 54 */ [](Services& sv) { polyline(sv, blue, {{489, 200}, {415, 185}, {400, 160}}); },
    /* 55 */ [](Services& sv) { polyline(sv, blue, {{296, 241}, {291, 265}, {350, 340}}); },
    /* 56 */ [](Services& sv) { polyline(sv, blue, {{438, 271}, {430, 235}, {420, 205}}); },
    /* 57 */ [](Services& sv) { polyline(sv, blue, {{500, 80}, {498, 50}, {470, 30}}); },
    /* 58 */ [](Services& sv) { sv.drawing.line(Point{405, 290}, Point{360, 240}, blue); },
    /* 59 */ [](Services& sv) { sv.drawing.line(Point{400, 300}, Point{350, 280}, blue); },
    /* 60 */ [](Services& sv) { polyline(sv, blue, {{270, 423}, {280, 410}, {290, 390}}); },
    /* 61 */ [](Services& sv) { sv.drawing.line(Point{342, 370}, Point{300, 350}, blue); },
    /* 62 */ [](Services& sv) { sv.drawing.line(Point{50, 370}, Point{1, 330}, blue); },
    /* 63 */ [](Services& sv) { sv.drawing.line(Point{65, 280}, Point{1, 240}, blue); },
    /* 64 */ [](Services& sv) { polyline(sv, blue, {{430, 66}, {400, 100}, {380, 120}}); },
    // The label: a blue pixel that the first stroke of the letters P, H, I
    // and L then covers, under a light-cyan box.
    /* 65 */ [](Services& sv) { sv.drawing.set_pixel({493, 280}, blue); },
    /* 66 */ [](Services& sv) { sv.drawing.draw_path("C11U7R4D3L3BR6BU3C11D7BU4C11R3U3D7BR3C11U7BD4BR4BU4C11D7R4"); },
    /* 67 */ [](Services& sv) { sv.drawing.line(Point{485, 241}, Point{525, 270}, light_cyan, outline); },
    // The title, in the lower right of the field.
    /* 68 */ [](Services& sv) { sv.screen.set_color(light_magenta); },
    /* 69 */ [](Services& sv) { sv.screen.locate(24, 45); },
    /* 70 */ [](Services& sv) { sv.screen.print_text("GRANDCOLUMN TACTICIAN", true); },
}};

}  // namespace

void draw_map_picture_steps(Services& sv, int last_step) {
    for (int step = 1; step <= last_step && step <= map_picture_step_count; ++step) map_steps[step - 1](sv);
}

void draw_map_picture(Services& sv) {
    draw_map_picture_steps(sv, map_picture_step_count);
    draw_flag_markers(sv);
}

}  // namespace torveld
