// The sixteen standard PC colours and the two ways the graphics modes select
// them: the colour registers of mode 12 and the EGA colour codes of mode 9.
// One table, used by the services and every back end.
#pragma once

#include <array>
#include <cstdint>

#include "platform/frame.h"

namespace torveld::vga {

// A colour as the VGA's colour registers hold it: levels 0 to 63.
struct Level63 {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

inline constexpr std::array<Level63, 16> standard_colours{{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   // black, blue, green, cyan
    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},  // red, magenta, brown, light grey
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},  // dark grey, light blue, light green, light cyan
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},  // light red, light magenta, yellow, white
}};

// The EGA colour codes of the mode 9 default palette, entries 0 to 15.
inline constexpr std::array<std::uint8_t, 16> ega_default_palette{
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// A 0-63 level on the 0-255 scale: 21 becomes 85, 42 becomes 170, 63 becomes 255.
constexpr std::uint8_t level_to_255(std::uint8_t level) {
    return static_cast<std::uint8_t>((level * 255 + 31) / 63);
}

constexpr platform::Rgb to_rgb(Level63 c) { return {level_to_255(c.r), level_to_255(c.g), level_to_255(c.b)}; }

// An EGA colour code: bits 0, 1, 2 add two-thirds of blue, green, red and
// bits 3, 4, 5 one-third.
constexpr Level63 ega_code_levels(std::uint8_t code) {
    auto level = [code](int two_thirds_bit, int one_third_bit) {
        return static_cast<std::uint8_t>(((code >> two_thirds_bit) & 1) * 42 + ((code >> one_third_bit) & 1) * 21);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

// The palette a mode shows right after it is selected.
std::array<platform::Rgb, 16> default_palette(int mode);

}  // namespace torveld::vga
