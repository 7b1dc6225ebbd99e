#include "platform/vga/cp437_source.h"
#include "platform/vga/font_tables.h"

namespace torveld::platform::vga {

std::array<char32_t, 256> cp437_characters() { return font_tables::cp437_characters; }

}  // namespace torveld::platform::vga
