// Code page 437 as UTF-8, for showing PC characters on a terminal. Codes 128
// to 255 come from the C library's iconv; the control codes 0 to 31 and 127,
// which iconv passes through as controls, show as the graphic forms the PC's
// character set draws for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace torveld::platform::terminal {

// The UTF-8 form of a code page 437 character. Never empty and never a
// control character; code 0 is a blank, as the PC shows it.
std::string_view cp437_to_utf8(std::uint8_t code);

// The code page 437 code of a Unicode character at or above U+0080, or
// std::nullopt when the character set has none. Only codes 128 to 255 are
// given: the ASCII range and the graphic forms of the control codes are left
// out, so that typed text cannot turn into control codes.
std::optional<std::uint8_t> cp437_from_code_point(char32_t code_point);

// Whether iconv could convert code page 437 on this system. When it could
// not, codes 128 to 255 all show as "?" and the terminal back end refuses to
// start.
bool cp437_conversion_available();

}  // namespace torveld::platform::terminal
