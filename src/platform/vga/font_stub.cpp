// Placeholder glyphs until the font generator is in place.
#include "platform/vga/font.h"

#include <array>

namespace torveld::platform::vga {

std::span<const std::uint8_t> glyph(std::uint8_t, int cell_height_px) {
    static constexpr std::array<std::uint8_t, 16> empty{};
    return {empty.data(), static_cast<std::size_t>(cell_height_px == 14 ? 14 : 16)};
}

}  // namespace torveld::platform::vga
