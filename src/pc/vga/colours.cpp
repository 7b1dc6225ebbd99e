#include "pc/vga/colours.h"

namespace torveld::vga {

std::array<platform::Rgb, 16> default_palette(int mode) {
    std::array<platform::Rgb, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Mode 9 selects its colours through EGA codes; text mode and mode 12
        // through the colour registers, which hold the standard levels.
        palette[i] = mode == 9 ? to_rgb(ega_code_levels(ega_default_palette[i])) : to_rgb(standard_colours[i]);
    }
    return palette;
}

}  // namespace torveld::vga
