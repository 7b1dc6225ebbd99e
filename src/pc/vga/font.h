// The display's code page 437 character glyphs: the stand-in for the VGA's
// font ROM. Built into the program from the VGA console fonts at build time.
#pragma once

#include <cstdint>
#include <span>

namespace torveld::vga {

// The glyph of a code page 437 character in a cell 8 pixels wide and 14 or 16
// pixels high: one byte per pixel row, top row first, bit 7 the leftmost pixel.
// Any other height is taken as 16.
std::span<const std::uint8_t> glyph(std::uint8_t code, int cell_height_px);

}  // namespace torveld::vga
