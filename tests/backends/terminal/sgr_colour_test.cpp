// Colours as the terminal back end sends them: the sixteen SGR colours in
// the PC's order, the nearest of 256 and 24 bits.
#include <gtest/gtest.h>

#include <string>

#include "pc/vga/colours.h"
#include "backends/terminal/grid_writer.h"
#include "backends/terminal/sgr_colour.h"

namespace torveld::platform::terminal {
namespace {

struct PcColourCase {
    int pc;
    int sgr_foreground;
    int sgr_background;
    int palette_256;
};

// The sixteen standard colours: SGR counts red as 1 and blue as 4, the PC the
// other way round.
constexpr PcColourCase pc_colour_cases[] = {
    {0, 30, 40, 16},    {1, 34, 44, 19},    {2, 32, 42, 34},    {3, 36, 46, 37},
    {4, 31, 41, 124},   {5, 35, 45, 127},   {6, 33, 43, 130},   {7, 37, 47, 248},
    {8, 90, 100, 240},  {9, 94, 104, 63},   {10, 92, 102, 83},  {11, 96, 106, 87},
    {12, 91, 101, 203}, {13, 95, 105, 207}, {14, 93, 103, 227}, {15, 97, 107, 231},
};

Rgb standard(int pc) { return vga::to_rgb(vga::standard_colours[static_cast<std::size_t>(pc)]); }

TEST(SgrColour, SixteenColoursInThePcsOrder) {
    for (const PcColourCase& c : pc_colour_cases) {
        SCOPED_TRACE(c.pc);
        const auto pc = static_cast<std::uint8_t>(c.pc);
        EXPECT_EQ(sgr_colour_16(pc, ColourLayer::foreground), c.sgr_foreground);
        EXPECT_EQ(sgr_colour_16(pc, ColourLayer::background), c.sgr_background);
        EXPECT_EQ(nearest_pc_colour(standard(c.pc)), pc);
        std::string fg;
        append_colour(fg, standard(c.pc), ColourDepth::sixteen, ColourLayer::foreground);
        EXPECT_EQ(fg, std::to_string(c.sgr_foreground));
        std::string bg;
        append_colour(bg, standard(c.pc), ColourDepth::sixteen, ColourLayer::background);
        EXPECT_EQ(bg, std::to_string(c.sgr_background));
    }
}

TEST(SgrColour, StandardColoursInThe256Palette) {
    for (const PcColourCase& c : pc_colour_cases) {
        SCOPED_TRACE(c.pc);
        EXPECT_EQ(nearest_256(standard(c.pc)), c.palette_256);
        std::string fg;
        append_colour(fg, standard(c.pc), ColourDepth::palette_256, ColourLayer::foreground);
        EXPECT_EQ(fg, "38;5;" + std::to_string(c.palette_256));
        std::string bg;
        append_colour(bg, standard(c.pc), ColourDepth::palette_256, ColourLayer::background);
        EXPECT_EQ(bg, "48;5;" + std::to_string(c.palette_256));
    }
}

TEST(SgrColour, NearestOf256ForOtherColours) {
    struct Case {
        Rgb colour;
        int index;
    };
    const Case cases[] = {
        {{95, 135, 175}, 67},    // exactly on the cube
        {{100, 100, 100}, 241},  // grey ramp level 98
        {{4, 4, 4}, 16},         // black is nearer than the first grey
        {{238, 238, 238}, 255},  // the top of the grey ramp
        {{250, 250, 250}, 231},  // white is nearer than the top grey
        {{200, 30, 90}, 161},    // cube 215, 0, 95
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(nearest_256(c.colour), c.index);
    }
}

TEST(SgrColour, TwentyFourBitsAsTheyAre) {
    std::string fg;
    append_colour(fg, {0, 0, 170}, ColourDepth::true_colour, ColourLayer::foreground);
    EXPECT_EQ(fg, "38;2;0;0;170");
    std::string bg;
    append_colour(bg, {255, 85, 85}, ColourDepth::true_colour, ColourLayer::background);
    EXPECT_EQ(bg, "48;2;255;85;85");
}

TEST(SgrColour, NearestPcColourOfAChangedPalette) {
    EXPECT_EQ(nearest_pc_colour({200, 0, 0}), 4);
    EXPECT_EQ(nearest_pc_colour({240, 240, 240}), 15);
    EXPECT_EQ(nearest_pc_colour({60, 60, 60}), 8);
    EXPECT_EQ(nearest_pc_colour({30, 30, 30}), 0);
}

TEST(SgrColour, DepthFromTheEnvironment) {
    struct Case {
        const char* colorterm;
        const char* term;
        ColourDepth depth;
    };
    const Case cases[] = {
        {"truecolor", "xterm", ColourDepth::true_colour},  {"24bit", "", ColourDepth::true_colour},
        {"", "xterm-256color", ColourDepth::palette_256},  {"", "tmux-256color", ColourDepth::palette_256},
        {"yes", "screen-256color", ColourDepth::palette_256}, {"", "xterm", ColourDepth::sixteen},
        {"", "screen", ColourDepth::sixteen},              {"", "", ColourDepth::sixteen},
        {"", "linux", ColourDepth::linux_console},         {"truecolor", "linux", ColourDepth::linux_console},
        {"", "linux-16color", ColourDepth::linux_console}, {"", "linuxish", ColourDepth::sixteen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.colorterm) + " / " + c.term);
        EXPECT_EQ(detect_colour_depth(c.colorterm, c.term), c.depth);
    }
}

// What the Linux console is sent for every colour: the sixteen foregrounds
// (30-37, 90-97), and for a background its dark counterpart (40-47), as the
// console itself shows 100-107; never a 256-colour or 24-bit SGR.
TEST(SgrColour, TheLinuxConsoleGetsSixteenForegroundsAndEightBackgrounds) {
    for (const PcColourCase& c : pc_colour_cases) {
        const int dark_background = pc_colour_cases[c.pc & 7].sgr_background;
        const CellStyle style{standard(c.pc), standard(c.pc), false, false};
        EXPECT_EQ(style_sequence(style, ColourDepth::linux_console),
                  "\x1b[0;" + std::to_string(c.sgr_foreground) + ";" + std::to_string(dark_background) + "m")
            << "colour " << c.pc;
    }
}

// Blinking is the back end's own (it redraws the blinking cells), so not
// even the console, which would show SGR 5 as a bright background, is asked
// for it.
TEST(SgrColour, TheLinuxConsoleIsNeverAskedToBlink) {
    struct Case {
        CellStyle style;
        const char* sgr;
    };
    const Case cases[] = {
        {{standard(15), standard(4), true, false}, "\x1b[0;97;41m"},     // blinking white on red
        {{standard(14), standard(12), false, false}, "\x1b[0;93;41m"},   // yellow on light red: on red
        {{standard(7), standard(0), false, false}, "\x1b[0;37;40m"},
        {{standard(9), standard(1), true, false}, "\x1b[0;94;44m"},
        {terminal_default_style, "\x1b[0m"},
    };
    for (const Case& c : cases) EXPECT_EQ(style_sequence(c.style, ColourDepth::linux_console), c.sgr);
}

}  // namespace
}  // namespace torveld::platform::terminal
