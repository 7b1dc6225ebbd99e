// Where the characters of code page 437 come from, for cp437.cpp: the
// system's iconv in the native builds, or in the web build the table that the
// native build's torveld_fontgen wrote from it (the web's C library would
// bring the tables of every other character set it converts, 130 KB, with
// its iconv).
#pragma once

#include <array>

namespace torveld::charset {

// The Unicode character of each code as the "CP437" conversion gives it (the
// control codes may come as the control characters themselves). Throws
// std::runtime_error when there is no such conversion.
std::array<char32_t, 256> cp437_characters();

}  // namespace torveld::charset
