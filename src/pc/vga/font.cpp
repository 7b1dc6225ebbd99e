#include "pc/vga/font.h"

#include <cstddef>

#include "pc/vga/font_tables.h"

namespace torveld::vga {

std::span<const std::uint8_t> glyph(std::uint8_t code, int cell_height_px) {
    const std::size_t offset_14 = static_cast<std::size_t>(code) * 14;
    const std::size_t offset_16 = static_cast<std::size_t>(code) * 16;
    if (cell_height_px == 14) return std::span<const std::uint8_t>(font_tables::glyphs_8x14).subspan(offset_14, 14);
    return std::span<const std::uint8_t>(font_tables::glyphs_8x16).subspan(offset_16, 16);
}

}  // namespace torveld::vga
