// The glyph tables behind glyph(): 256 glyphs of 14 and of 16 rows, one byte
// per row, bit 7 the leftmost pixel, in code page 437 order; and the code
// page's characters. Written at build time by tools/fontgen from the VGA
// console fonts and the system's iconv.
#pragma once

#include <array>
#include <cstdint>

namespace torveld::vga::font_tables {

inline constexpr int glyph_count = 256;

extern const std::array<std::uint8_t, glyph_count * 14> glyphs_8x14;
extern const std::array<std::uint8_t, glyph_count * 16> glyphs_8x16;

// The Unicode character each code shows as (cp437_to_unicode on the machine
// that generated the tables), for a build without the system's iconv.
extern const std::array<char32_t, glyph_count> cp437_characters;

}  // namespace torveld::vga::font_tables
