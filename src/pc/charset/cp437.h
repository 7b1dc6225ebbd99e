// The characters of code page 437 as Unicode: what each of the 256 codes
// shows as on the PC display. Shared by the font generator (to find each
// code's glyph in the console fonts) and by the back ends that print text as
// UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torveld::charset {

// The Unicode character code page 437 code `code` shows as. Codes 0x20 to 0x7E
// and 0x80 to 0xFF are those of the "CP437" conversion of the system's iconv.
// The display draws the control codes as pictures, so 0x01 to 0x1F and 0x7F
// give their customary graphic forms (0x01 U+263A smiling face ... 0x1F U+25BC
// down-pointing triangle, 0x7F U+2302 house), and 0x00, a blank cell, gives
// U+0020 space. Throws std::runtime_error when iconv cannot convert from CP437.
// The block characters pictures on a terminal are drawn with.
inline constexpr std::uint8_t full_block_code = 0xDB;
inline constexpr std::uint8_t lower_half_block_code = 0xDC;
inline constexpr std::uint8_t upper_half_block_code = 0xDF;

char32_t cp437_to_unicode(std::uint8_t code);

// The UTF-8 encoding of cp437_to_unicode(code): one to three bytes.
std::string_view cp437_to_utf8(std::uint8_t code);

// The code of a Unicode character at or above U+0080 in code page 437, or
// std::nullopt when the set has none. Only codes 128 to 255 are given: the
// ASCII range and the pictures of the control codes are left out, so that
// typed text cannot turn into control codes.
std::optional<std::uint8_t> cp437_from_unicode(char32_t c);

// The code a typed character gives, the same in every back end: an ASCII
// character its own code, a character code page 437 has (U+0080 and above)
// its code, and any other character '?' (the euro sign, an emoji, the
// pictures of the control codes): every typed key ends a pause, so a
// character without a code is still one key press.
inline constexpr std::uint8_t no_cp437_form = '?';
std::uint8_t cp437_key_code(char32_t c);

// One step of reading UTF-8: how many bytes the front of `bytes` takes up and
// the character they form. A malformed sequence (a stray continuation byte,
// an invalid lead byte, an overlong form, a surrogate, a value past U+10FFFF)
// is no character: `length` covers its bytes and `character` is empty.
// `length` 0: the bytes stop inside a character so far well formed.
struct Utf8Step {
    std::size_t length = 0;
    std::optional<char32_t> character;
};
Utf8Step read_utf8(std::span<const std::uint8_t> bytes);

// Typed UTF-8 text as key codes, one per character by cp437_key_code;
// malformed bytes, and a character cut off at the end, give none.
std::vector<std::uint8_t> utf8_to_cp437_keys(std::string_view text);

// Whether the system's iconv converts code page 437; when it does not, the
// functions above throw std::runtime_error.
bool cp437_available();

// Appends the UTF-8 encoding of a Unicode character (up to U+10FFFF).
void append_utf8(std::string& out, char32_t c);

// The plain ASCII character that stands for code page 437 code `code` on a
// terminal whose character set lacks the real one: a letter without its
// accent (é e, Ä A, ß s), a Greek letter as the Latin one it looks like
// (α a, Σ S, Ω O), the single and double lines of the box characters as
// | - = and their corners, tees and crosses as +, the shades ░ . and ▒ ▓ #,
// the full block and the small square #, the half blocks ▄ _ ▌ [ ▐ ] ▀ ^,
// the arrows and triangles as the ASCII they point like (→ ► >, ↑ ▲ ^, ↓ ▼ v,
// ↕ ↨ |), the faces and circles o, the card suits, notes and sun *, the
// mathematical signs as their ASCII kin (± +, ≤ <, ≈ ~, √ v, ∞ 8, ÷ /), and
// the no-break space a space. ASCII codes 0x20 to 0x7E stand for themselves
// and code 0, a blank cell, is a space. The whole table is in cp437_plain.cpp.
char cp437_plain_form(std::uint8_t code);

// A code page 437 byte string as UTF-8, one character per byte.
std::string cp437_string_to_utf8(std::string_view bytes);

}  // namespace torveld::charset
