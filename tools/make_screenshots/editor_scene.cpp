// The editor screenshot: the menu bar, a map of terrain tiles on its grid with
// scroll bars and placed units, and the terrain palette on the right.
#include <array>
#include <string_view>

#include "scenes.h"

namespace torveld::screenshots {

namespace {

constexpr int tile_px = 8;
constexpr int map_left = 2;
constexpr int map_top = 17;
constexpr int map_columns = 55;
constexpr int map_rows = 8;

// The scenario being edited, a tile per character: . grass, T woods, ~ water,
// = road, # wall, H house roof, h house roof in shade, F field, r rough
// ground, B bridge, m marsh.
constexpr std::array<std::string_view, map_rows> scenario_map{{
    "TTTTTT...........~~.......rr.........FFFFF....TTT......",
    "TTTTT....HH......~~.......r..........FFFFF...TTTTT.....",
    "TTTT.....hh.....~~....................FFFF....TTT......",
    "================BB=============================........",
    "TT.....#########.~~......HH..HH.....#####......=.......",
    "T......#FFFFFFF#.~~......hh..hh.....#...#......=.....mm",
    "......r#FFFFFFF#..~~................#...#......=....mmm",
    "...rr..#########..~~.......TT.........rr.......=...mmmm",
}};
constexpr bool every_row_is_full() {
    for (const std::string_view row : scenario_map) {
        if (row.size() != map_columns) return false;
    }
    return true;
}
static_assert(every_row_is_full(), "every map row has one tile per column");

// Two small trees on a woods tile.
const Sprite woods_tile{{
    ".aaa....",
    "aaaaa...",
    "aaa2a.aa",
    ".a220aaa",
    "..60aaa2",
    "....a220",
    ".....60.",
    "........",
}};

void tile(Painter& p, char kind, int x, int y) {
    const int r = x + tile_px - 1;
    const int b = y + tile_px - 1;
    switch (kind) {
        case 'T':
            p.box(x, y, r, b, 2);
            p.sprite(x, y, woods_tile);
            break;
        case '~':
            p.box(x, y, r, b, 1);
            p.line(x + 1, y + 3, x + 3, y + 3, 9);
            p.pixel(x + 4, y + 2, 9);
            p.line(x + 4, y + 6, x + 6, y + 6, 9);
            break;
        case '=':
            p.box(x, y, r, b, 6);
            p.pixel(x + 2, y + 2, 8);
            p.pixel(x + 5, y + 5, 8);
            break;
        case '#':
            p.box(x, y, r, b, 8);
            p.line(x, y + 1, r, y + 1, 7);
            p.line(x, y + 5, r, y + 5, 7);
            p.line(x + 3, y + 1, x + 3, y + 4, 7);
            p.line(x + 6, y + 5, x + 6, b, 7);
            break;
        case 'H':
            p.box(x, y, r, b, 4);
            p.line(x, b, r, b, 0);
            break;
        case 'h':
            p.box(x, y, r, b, 12);
            break;
        case 'F':
            p.box(x, y, r, b, 14);
            p.line(x, y + 2, r, y + 2, 6);
            p.line(x, y + 5, r, y + 5, 6);
            break;
        case 'r':
            p.box(x, y, r, b, 2);
            p.pixel(x + 1, y + 2, 7);
            p.pixel(x + 2, y + 2, 8);
            p.pixel(x + 5, y + 5, 7);
            p.pixel(x + 6, y + 5, 8);
            p.pixel(x + 4, y + 1, 8);
            break;
        case 'B':
            p.box(x, y, r, b, 1);
            p.box(x, y + 1, r, b - 1, 6);
            p.line(x + 2, y + 1, x + 2, b - 1, 8);
            p.line(x + 5, y + 1, x + 5, b - 1, 8);
            p.line(x, y, r, y, 7);
            p.line(x, b, r, b, 0);
            break;
        case 'm':
            p.box(x, y, r, b, 2);
            p.line(x + 1, y + 2, x + 3, y + 2, 3);
            p.line(x + 4, y + 5, x + 6, y + 5, 3);
            p.pixel(x + 2, y + 5, 1);
            p.pixel(x + 6, y + 1, 1);
            break;
        default:
            p.box(x, y, r, b, 2);
            if (((x / tile_px) + (y / tile_px)) % 3 == 0) p.pixel(x + 3, y + 4, 10);
            break;
    }
}

void draw_menu_bar(Painter& p) {
    // Each title in white with its key letter in light cyan; the bar of light
    // grey put over them with XOR turns white into dark grey and light cyan
    // into light red, on light grey.
    struct Title {
        int column;
        std::string_view words;
    };
    constexpr std::array<Title, 7> titles{{
        {2, "File"}, {8, "Edit"}, {14, "Map"}, {19, "Terrain"}, {28, "Units"}, {35, "Scenario"}, {45, "Options"}}};
    for (const Title t : titles) {
        p.text(1, t.column, t.words.substr(0, 1), 11);
        p.text(1, t.column + 1, t.words.substr(1), 15);
    }
    p.text(1, 63, "X 23  Y 05", 15);
    p.block(0, 0, 639, 14, 7, PutAction::xor_colours);
    p.line(0, 13, 638, 13, 8);
}

void draw_map(Painter& p) {
    for (int row = 0; row < map_rows; ++row) {
        for (int column = 0; column < map_columns; ++column) {
            tile(p, scenario_map[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)],
                 map_left + column * tile_px, map_top + row * tile_px);
        }
    }
    // The grid: a dark grey dot at every tile corner.
    for (int row = 0; row <= map_rows; ++row) {
        for (int column = 0; column <= map_columns; ++column) {
            p.pixel(map_left + column * tile_px, map_top + row * tile_px, 8);
        }
    }
    // Units placed so far: blue counters on the west, red on the east.
    struct Counter {
        int column;
        int row;
        bool blue;
    };
    constexpr std::array<Counter, 7> counters{{
        {5, 5, true}, {6, 6, true}, {3, 2, true}, {28, 5, false}, {31, 4, false}, {38, 6, false}, {33, 2, false}}};
    for (const Counter c : counters) {
        const int x = map_left + c.column * tile_px + 1;
        const int y = map_top + c.row * tile_px + 1;
        p.box(x, y, x + 5, y + 5, c.blue ? 9 : 12);
        p.frame(x, y, x + 5, y + 5, c.blue ? 1 : 4);
        p.pixel(x + 2, y + 2, 15);
        p.pixel(x + 3, y + 3, 15);
    }
    // The editing cursor on the tile about to be painted.
    const int cx = map_left + 23 * tile_px;
    const int cy = map_top + 5 * tile_px;
    p.frame(cx - 1, cy - 1, cx + tile_px, cy + tile_px, 14);
    p.frame(cx, cy, cx + tile_px - 1, cy + tile_px - 1, 0);

    const int right = map_left + map_columns * tile_px - 1;   // 441
    const int bottom = map_top + map_rows * tile_px - 1;      // 80
    p.frame(map_left - 1, map_top - 1, right + 1, bottom + 1, 7);
    // Scroll bars: troughs in dark grey, thumbs in light grey, arrows at the ends.
    p.box(right + 3, map_top, right + 9, bottom, 8);
    p.box(right + 4, map_top + 18, right + 8, map_top + 34, 7);
    p.box(map_left, bottom + 3, right, bottom + 8, 8);
    p.box(map_left + 150, bottom + 4, map_left + 230, bottom + 7, 7);
    p.path(map_left + 2, bottom + 5, "C15 R3 BU1 R0 BD2 R0");
    p.path(right - 2, bottom + 5, "C15 L3 BU1 L0 BD2 L0");
}

struct PaletteEntry {
    char kind;
    std::string_view name;
};

void draw_palette(Painter& p) {
    constexpr int left = 455;
    p.text(2, 59, "TERRAIN PALETTE", 14);
    constexpr std::array<PaletteEntry, 8> entries{{
        {'.', "GRASS"}, {'~', "WATER"}, {'T', "WOODS"}, {'=', "ROAD"},
        {'F', "FIELD"}, {'#', "WALL"}, {'H', "HOUSE"}, {'m', "MARSH"}}};
    constexpr std::size_t selected = 2;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int row = 3 + static_cast<int>(i / 2);
        const int column = i % 2 == 0 ? 62 : 73;
        p.text(row, column, entries[i].name, i == selected ? 14 : 7);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int row = 3 + static_cast<int>(i / 2);
        const int x = i % 2 == 0 ? 464 : 552;
        const int y = (row - 1) * 14 + 3;
        tile(p, entries[i].kind, x, y);
        tile(p, entries[i].kind == 'H' ? 'h' : entries[i].kind, x + tile_px, y);
        p.frame(x - 1, y - 1, x + 2 * tile_px, y + tile_px, i == selected ? 14 : 8);
        if (i == selected) p.frame(x - 2, y - 2, x + 2 * tile_px + 1, y + tile_px + 1, 14);
    }
    p.frame(left, 15, 638, 88, 7);
    p.line(left + 1, 16, left + 1, 87, 8);
    // The brush: one tile, drawn as a filled square in the corner.
    p.line(left + 6, 86, 632, 86, 8);
}

}  // namespace

void draw_editor_scene(Painter& p) {
    draw_map(p);
    draw_palette(p);
    draw_menu_bar(p);
}

}  // namespace torveld::screenshots
