#include "pc/charset/cp437_source.h"
#include "pc/vga/font_tables.h"

namespace torveld::charset {

std::array<char32_t, 256> cp437_characters() { return vga::font_tables::cp437_characters; }

}  // namespace torveld::charset
