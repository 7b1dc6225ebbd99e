/*
 * Turns an RGB colour into the SGR parameters for one layer, at a depth chosen from the
 * environment's strings. append_colour writes the channels as they are for 24 bits, and otherwise
 * searches a palette by squared RGB distance. The sixteen-colour paths go through a PC colour
 * number, whose bits are then reordered for SGR. No state is kept between calls.
 */
#include "backends/terminal/sgr_colour.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "pc/vga/colours.h"

namespace torveld::platform::terminal {

namespace {

constexpr std::array<std::uint8_t, 6> cube_levels{0, 95, 135, 175, 215, 255};

int distance_squared(Rgb a, Rgb b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The index of the cube level nearest to a channel value.
int nearest_level(std::uint8_t value) {
    // A tie keeps the lower level: 115 is 20 from both 95 and 135 and gives index 1.
    int best = 0;
    for (int i = 1; i < static_cast<int>(cube_levels.size()); ++i) {
        if (std::abs(value - cube_levels[static_cast<std::size_t>(i)]) <
            std::abs(value - cube_levels[static_cast<std::size_t>(best)])) {
            best = i;
        }
    }
    return best;
}

void append_number(std::string& out, int n) { out += std::to_string(n); }

void append_rgb(std::string& out, Rgb c) {
    append_number(out, c.r);
    out += ';';
    append_number(out, c.g);
    out += ';';
    append_number(out, c.b);
}

// Reorders the PC's blue-green-red bits into SGR's red-green-blue order.
int sgr_hue(std::uint8_t pc_colour) {
    // Only the low three bits count, the bright bit 8 being dropped: 1 gives 4, 6 gives 3.
    return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

// The SGR numbers that set a layer: the extended colour (followed by 2 and
// the RGB, or 5 and a palette index), and the first of the dark and of the
// bright sixteen colours.
struct LayerCodes {
    const char* extended;
    int dark;
    int bright;
};

constexpr LayerCodes codes_of(ColourLayer layer) {
    return layer == ColourLayer::foreground ? LayerCodes{"38", 30, 90} : LayerCodes{"48", 40, 100};
}

}  // namespace

bool is_linux_console(std::string_view term) { return term == "linux" || term.starts_with("linux-"); }

ColourDepth detect_colour_depth(std::string_view colorterm, std::string_view term) {
    // Tested first, so that a COLORTERM of "truecolor" cannot override the console.
    if (is_linux_console(term)) return ColourDepth::linux_console;
    if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::true_colour;
    if (term.find("256color") != std::string_view::npos) return ColourDepth::palette_256;
    return ColourDepth::sixteen;
}

std::uint8_t nearest_256(Rgb colour) {
    const int r = nearest_level(colour.r);
    const int g = nearest_level(colour.g);
    const int b = nearest_level(colour.b);
    const Rgb cube{cube_levels[static_cast<std::size_t>(r)], cube_levels[static_cast<std::size_t>(g)],
                   cube_levels[static_cast<std::size_t>(b)]};
    // The squared distance is a sum over channels, so the nearest level of each gives the nearest
    // cube colour. For 0, 0, 170 the levels are 0, 0, 3 and the index is 19.
    const int cube_index = 16 + 36 * r + 6 * g + b;

    // The grey ramp: 24 levels 8, 18, ..., 238 at indices 232-255.
    const int average = (colour.r + colour.g + colour.b) / 3;
    // Adding 5 rounds to the nearest step: an average of 100 gives step 9, level 98. The clamp
    // holds white, which would give 25, to step 23.
    const int step = std::clamp((average - 8 + 5) / 10, 0, 23);
    const auto level = static_cast<std::uint8_t>(8 + 10 * step);
    const Rgb grey{level, level, level};

    // The cube wins a tie, and black stays at index 16 because the ramp starts only at 8.
    if (distance_squared(colour, grey) < distance_squared(colour, cube)) return static_cast<std::uint8_t>(232 + step);
    return static_cast<std::uint8_t>(cube_index);
}

std::uint8_t nearest_pc_colour(Rgb colour) {
    std::uint8_t best = 0;
    // -1 means no candidate yet; after that only a strictly smaller distance replaces the best, so
    // equal ones keep the lower number.
    int best_distance = -1;
    for (std::size_t i = 0; i < vga::standard_colours.size(); ++i) {
        const int d = distance_squared(colour, vga::to_rgb(vga::standard_colours[i]));
        if (best_distance < 0 || d < best_distance) {
            best = static_cast<std::uint8_t>(i);
            best_distance = d;
        }
    }
    return best;
}

int sgr_colour_16(std::uint8_t pc_colour, ColourLayer layer) {
    const LayerCodes codes = codes_of(layer);
    // Colour 12 has the bright bit and hue 1, giving 91 in the foreground and 101 in the
    // background.
    return ((pc_colour & 8) != 0 ? codes.bright : codes.dark) + sgr_hue(pc_colour);
}

void append_colour(std::string& out, Rgb colour, ColourDepth depth, ColourLayer layer) {
    switch (depth) {
        case ColourDepth::true_colour:
            out += codes_of(layer).extended;
            out += ";2;";
            append_rgb(out, colour);
            return;
        case ColourDepth::palette_256:
            out += codes_of(layer).extended;
            out += ";5;";
            append_number(out, nearest_256(colour));
            return;
        case ColourDepth::sixteen: append_number(out, sgr_colour_16(nearest_pc_colour(colour), layer)); return;
        case ColourDepth::linux_console: {
            // The search covers all the standard colours, and only then is a background's bright
            // bit dropped: 12 becomes 4 and is sent as 41.
            std::uint8_t pc_colour = nearest_pc_colour(colour);
            // The console would show a bright background as the dark one.
            if (layer == ColourLayer::background) pc_colour &= 7u;
            append_number(out, sgr_colour_16(pc_colour, layer));
            return;
        }
    }
}

}  // namespace torveld::platform::terminal
