// The glyph tables behind glyph(): 256 glyphs of 14 and of 16 rows, one byte
// per row, bit 7 the leftmost pixel, in code page 437 order. Written at build
// time by tools/fontgen from the VGA console fonts.
#pragma once

#include <array>
#include <cstdint>

namespace torveld::platform::vga::font_tables {

inline constexpr int glyph_count = 256;

extern const std::array<std::uint8_t, glyph_count * 14> glyphs_8x14;
extern const std::array<std::uint8_t, glyph_count * 16> glyphs_8x16;

}  // namespace torveld::platform::vga::font_tables
