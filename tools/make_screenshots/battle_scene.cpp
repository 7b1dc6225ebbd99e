// The battle screenshot: a map window on the left with terrain and both
// squads, the selected soldier's panel on the right, the status bar below.
#include <array>

#include "scenes.h"

namespace torveld::screenshots {

const Sprite tree_sprite{{
    "..aaa...",
    ".aaaaa2.",
    "aaaaaa22",
    "aaaa2a22",
    ".aa2222.",
    "..222200",
    "...6600.",
    "...66...",
}};

const Sprite blue_soldier_sprite{{
    ".11..",
    "1991.",
    ".66..",
    "99998",
    "999..",
    ".99..",
    ".9.9.",
    ".0.0.",
}};

const Sprite red_soldier_sprite{{
    "..44.",
    ".4cc4",
    "..66.",
    "8cccc",
    "..ccc",
    "..cc.",
    ".c.c.",
    ".0.0.",
}};

namespace {

const Sprite bush_sprite{{
    ".aa..",
    "aa2a.",
    "a2a22",
    ".2200",
}};

// The map window's inside.
constexpr int map_left = 2;
constexpr int map_top = 2;
constexpr int map_right = 501;
constexpr int map_bottom = 65;

constexpr int road_top = 34;
constexpr int road_bottom = 37;

// The river's left bank, top to bottom; the right bank lies river_width_px
// further right.
constexpr std::array<std::array<int, 2>, 7> river_bank{{
    {296, 2}, {301, 12}, {294, 24}, {301, 36}, {313, 47}, {318, 57}, {315, 65}}};
constexpr int river_width_px = 17;

void draw_grass(Painter& p) {
    p.box(map_left, map_top, map_right, map_bottom, 2);
    Scatter scatter(0x5eed1);
    for (int i = 0; i < 420; ++i) {
        const int x = map_left + scatter.next(map_right - map_left + 1);
        const int y = map_top + scatter.next(map_bottom - map_top + 1);
        p.pixel(x, y, 10);
    }
}

void draw_river(Painter& p) {
    // Muddy banks a pixel outside the water, then the water's outline, filled.
    for (std::size_t i = 0; i + 1 < river_bank.size(); ++i) {
        const auto [x0, y0] = river_bank[i];
        const auto [x1, y1] = river_bank[i + 1];
        p.line(x0 - 1, y0, x1 - 1, y1, 6);
        p.line(x0 + river_width_px + 1, y0, x1 + river_width_px + 1, y1, 6);
    }
    for (std::size_t i = 0; i + 1 < river_bank.size(); ++i) {
        const auto [x0, y0] = river_bank[i];
        const auto [x1, y1] = river_bank[i + 1];
        p.line(x0, y0, x1, y1, 1);
        p.line(x0 + river_width_px, y0, x1 + river_width_px, y1, 1);
    }
    p.line(river_bank.front()[0], map_top, river_bank.front()[0] + river_width_px, map_top, 1);
    p.line(river_bank.back()[0], map_bottom, river_bank.back()[0] + river_width_px, map_bottom, 1);
    p.fill(river_bank[2][0] + river_width_px / 2, river_bank[2][1], 1, 1);
    // Ripples where the current runs.
    constexpr std::array<std::array<int, 3>, 9> ripples{{
        {300, 6, 4}, {304, 15, 5}, {299, 21, 3}, {303, 28, 4}, {308, 43, 5},
        {316, 51, 4}, {321, 55, 3}, {319, 61, 5}, {312, 45, 2}}};
    for (const auto [x, y, length] : ripples) {
        p.line(x, y, x + length, y, 9);
        p.pixel(x + length + 2, y - 1, 11);
    }
}

void draw_road_and_bridge(Painter& p) {
    p.box(map_left, road_top, map_right, road_bottom, 6);
    // Wheel ruts.
    for (int x = map_left; x <= map_right; x += 5) {
        p.pixel(x, road_top + 1, 8);
        p.pixel(x + 2, road_bottom - 1, 8);
    }
    // The bridge: planks across the road over the water, rails on both sides.
    const int left = 299;
    const int right = 322;
    p.box(left, road_top - 2, right, road_bottom + 2, 6);
    for (int x = left + 1; x < right; x += 3) p.line(x, road_top - 1, x, road_bottom + 1, 8);
    p.line(left, road_top - 2, right, road_top - 2, 0);
    p.line(left, road_bottom + 2, right, road_bottom + 2, 0);
    p.line(left, road_top - 3, right, road_top - 3, 7);
    p.line(left, road_bottom + 3, right, road_bottom + 3, 8);
}

void draw_woods(Painter& p) {
    Scatter scatter(0x7bee5);
    // The wood's edge runs from the top left corner down to the road.
    for (int i = 0; i < 70; ++i) {
        const int x = map_left + scatter.next(118);
        const int y = map_top + scatter.next(26) - 2;
        if (x + y * 2 > 150) continue;
        p.sprite(x, y, tree_sprite);
    }
    // Lone trees along the far side of the river and by the village.
    constexpr std::array<std::array<int, 2>, 7> lone{{{331, 8}, {342, 20}, {336, 46}, {470, 44}, {486, 52}, {478, 6}, {200, 8}}};
    for (const auto [x, y] : lone) p.sprite(x, y, tree_sprite);
}

// A stone wall: light grey on top, its shadow below and to the right.
void stone_wall(Painter& p, int x, int y, std::string_view moves) {
    std::string shadow = "C8";
    std::string top = "C7";
    shadow += moves;
    top += moves;
    p.path(x + 1, y + 1, shadow);
    p.path(x, y, top);
}

void draw_wheat_field(Painter& p) {
    p.box(12, 43, 108, 62, 14);
    for (int y = 45; y <= 61; y += 3) p.line(12, y, 108, y, 6);
    // The wall round the field has a gate in its top side.
    stone_wall(p, 10, 41, "R40 BR10 R50 D23 L100 U23");
}

void draw_buildings(Painter& p) {
    // Farmhouse: a red roof, its sunny and shady halves either side of the ridge.
    p.box(360, 8, 392, 16, 4);
    p.box(360, 17, 392, 26, 12);
    p.frame(359, 7, 393, 27, 0);
    p.line(360, 17, 392, 17, 0);
    p.box(384, 10, 386, 13, 8);
    // Barn: a slate roof with its ridge running north to south.
    p.box(410, 6, 430, 24, 8);
    p.box(431, 6, 452, 24, 7);
    p.frame(409, 5, 453, 25, 0);
    p.line(431, 6, 431, 24, 0);
    // Shadows on the grass, to the south-east.
    p.box(394, 9, 395, 28, 0);
    p.box(361, 28, 395, 28, 0);
    p.box(454, 7, 455, 26, 0);
    p.box(410, 26, 455, 26, 0);
    // A ruined house south of the road: broken walls round a floor of rubble.
    p.box(372, 45, 404, 62, 8);
    Scatter scatter(0x8ab81e);
    for (int i = 0; i < 40; ++i) p.pixel(373 + scatter.next(31), 46 + scatter.next(16), scatter.next(2) == 0 ? 7 : 0);
    stone_wall(p, 371, 44, "R14 BR6 R14 D10 BD4 D4 L12 BL8 L14 U18");
    // A well in the yard.
    p.frame(420, 48, 425, 53, 7);
    p.box(421, 49, 424, 52, 1);
    // The village wall north of the road.
    stone_wall(p, 345, 30, "R60 BR12 R80");
}

void draw_hedge_and_track(Painter& p) {
    // A cart track from the road down past the crater to the map's edge.
    for (const int dx : {0, 1}) {
        for (const int dy : {0, 1}) p.path(196 + dx, road_bottom + 1 + dy, "C6 D6 R8 D8 R6 D13");
    }
    // A hedge along the field's east side, and boulders in the grass.
    for (int y = 43; y <= 60; y += 4) p.sprite(116 + (y / 4) % 2, y, bush_sprite);
    for (int x = 128; x <= 176; x += 6) p.sprite(x, 57 + (x / 6) % 2, bush_sprite);
    constexpr std::array<std::array<int, 2>, 6> boulders{{{150, 44}, {171, 47}, {232, 42}, {268, 60}, {281, 45}, {176, 62}}};
    for (const auto [x, y] : boulders) {
        p.box(x, y, x + 2, y + 1, 7);
        p.line(x + 1, y + 2, x + 3, y + 2, 8);
        p.pixel(x + 3, y + 1, 8);
    }
}

void draw_crater(Painter& p) {
    p.box(244, 49, 256, 56, 6);
    p.box(246, 48, 254, 57, 6);
    p.box(247, 50, 253, 55, 8);
    p.box(249, 51, 251, 54, 0);
    p.pixel(242, 52, 8);
    p.pixel(258, 50, 8);
    p.pixel(250, 46, 8);
}

struct Placed {
    int x;
    int y;
};

constexpr std::array<Placed, 4> blue_squad{{{138, 24}, {151, 27}, {127, 30}, {160, 17}}};
constexpr std::array<Placed, 4> red_squad{{{379, 39}, {397, 47}, {422, 38}, {439, 28}}};

void draw_squads(Painter& p) {
    for (const Placed s : blue_squad) p.sprite(s.x, s.y, blue_soldier_sprite);
    for (const Placed s : red_squad) p.sprite(s.x, s.y, red_soldier_sprite);

    // The selected soldier in a yellow frame, with the moves it is planning.
    const Placed selected = blue_squad[1];
    p.frame(selected.x - 2, selected.y - 2, selected.x + 6, selected.y + 9, 14);
    for (int x = selected.x + 10; x <= 232; x += 4) p.pixel(x, selected.y + 4 + (x - selected.x) / 24, 14);
    p.frame(233, 29, 237, 33, 14);

    // Aimed fire from the squad's leader at the enemy behind the ruin.
    const Placed shooter = blue_squad[3];
    const Placed target = red_squad[1];
    const int x0 = shooter.x + 5;
    const int y0 = shooter.y + 3;
    const int x1 = target.x - 1;
    const int y1 = target.y + 3;
    for (int i = 2; i < 60; i += 2) {
        const int x = x0 + (x1 - x0) * i / 60;
        const int y = y0 + (y1 - y0) * i / 60;
        p.pixel(x, y, 12);
    }
    p.pixel(x1, y1, 15);
    p.pixel(x1 - 1, y1 - 1, 14);
    p.pixel(x1 - 1, y1 + 1, 14);
    p.pixel(x1 + 1, y1 - 2, 14);
    // A flash at the muzzle.
    p.pixel(x0 + 1, y0, 15);
    p.pixel(x0 + 2, y0 - 1, 14);
}

void draw_panel(Painter& p) {
    p.text(1, 65, "PVT. HOLLIS", 15);
    p.text(2, 65, "RIFLEMAN", 7);
    p.text(3, 65, "AP 14/20", 10);
    p.text(4, 65, "MORALE STEADY", 11);
    // Health: the part left in green, the part lost in red.
    p.frame(512, 58, 625, 64, 7);
    p.box(513, 59, 624, 63, 4);
    p.box(513, 59, 590, 63, 10);
    p.frame(508, 0, 638, 67, 7);
    p.frame(509, 1, 637, 66, 8);
    p.sprite(626, 4, blue_soldier_sprite);
}

void draw_status_bar(Painter& p) {
    p.text(6, 2, "TURN 4/20", 14);
    p.text(6, 14, "BLUE FORCE MOVES", 11);
    p.text(6, 33, "RANGE 18", 7);
    p.text(6, 44, "TO HIT 64%", 15);
    p.text(6, 58, "F1 HELP   F10 MENU", 7);
    // The soldier's time units as a row of lamps: 14 of 20 left.
    p.box(0, 84, 638, 89, 8);
    p.line(0, 84, 638, 84, 7);
    for (int i = 0; i < 20; ++i) {
        const int x = 8 + i * 8;
        p.box(x, 86, x + 5, 88, i < 14 ? 10 : 0);
    }
    p.box(176, 86, 300, 88, 0);
    p.box(177, 87, 262, 87, 14);  // the march so far
}

}  // namespace

void draw_battle_scene(Painter& p) {
    draw_grass(p);
    draw_river(p);
    draw_road_and_bridge(p);
    draw_wheat_field(p);
    draw_buildings(p);
    draw_hedge_and_track(p);
    draw_crater(p);
    draw_woods(p);
    draw_squads(p);
    // The map window's frame, raised: light above and left, dark below and right.
    p.line(0, 0, 503, 0, 7);
    p.line(0, 0, 0, 67, 7);
    p.line(503, 0, 503, 67, 8);
    p.line(0, 67, 503, 67, 8);
    p.frame(1, 1, 502, 66, 0);
    draw_panel(p);
    draw_status_bar(p);
}

}  // namespace torveld::screenshots
