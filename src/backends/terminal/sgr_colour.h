// Colours as a terminal is told them in SGR sequences: 24-bit where the
// terminal says it can, else the nearest of the 256-colour palette, else the
// sixteen basic colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/frame.h"

namespace torveld::platform::terminal {

// linux_console: the Linux console's sixteen foreground and eight background
// colours. It reads the bright backgrounds 100-107 as 40-47, so a bright
// background is sent as the dark one the console shows (light red as red).
enum class ColourDepth { sixteen, palette_256, true_colour, linux_console };

// The depth from the environment: the Linux console (TERM linux, or a name
// beginning "linux-") gives linux_console whatever COLORTERM says; else
// COLORTERM "truecolor" or "24bit" gives 24 bits; a TERM that names 256
// colours gives 256; anything else sixteen.
ColourDepth detect_colour_depth(std::string_view colorterm, std::string_view term);

// The index 16-255 of the xterm 256-colour palette nearest to a colour: the
// 6 x 6 x 6 cube or the grey ramp. The first sixteen entries are left out
// because each terminal shows them in colours of its own.
std::uint8_t nearest_256(Rgb colour);

// The standard PC colour 0-15 nearest to a colour (an exact match wins).
std::uint8_t nearest_pc_colour(Rgb colour);

// Which colour of a cell an SGR parameter sets.
enum class ColourLayer { foreground, background };

// The SGR colour number of a PC colour 0-15: the PC counts blue as 1 and red
// as 4, SGR the other way round; 8 to 15 are the bright colours.
//   foreground: 30-37, 90-97; background: 40-47, 100-107.
int sgr_colour_16(std::uint8_t pc_colour, ColourLayer layer);

// Whether TERM names the Linux console.
bool is_linux_console(std::string_view term);

// Appends the SGR parameters that select the colour for the layer, without
// the CSI or the final 'm', e.g. "38;2;0;0;170", "48;5;19" or "34".
void append_colour(std::string& out, Rgb colour, ColourDepth depth, ColourLayer layer);

}  // namespace torveld::platform::terminal
