// The plain ASCII stand-ins for the characters of code page 437, for a
// terminal whose character set lacks them. One character each, so that every
// code still takes one cell.
#include <array>
#include <string_view>

#include "pc/charset/cp437.h"

namespace torveld::charset {

namespace {

// Codes 0x00 to 0x1F, the pictures of the control codes:
//   blank ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼ ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼
constexpr std::string_view control_forms = " oov****#o#mf***><|!PS-|^v><L-^v";

// Codes 0x80 to 0xFF, sixteen to a line.
constexpr std::array<std::string_view, 8> upper_forms{
    "CueaaaaceeeiiiAA",  // Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOUcLYPf",  // É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounNao?--//!<>",  // á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    ".##|++++++|+++++",  // ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "++++-++++++++=++",  // └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "+++++++++++#_[]^",  // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "asGpSsutFOOd8fen",  // α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "=+><||/~o..vn2# ",  // ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ no-break space
};

constexpr std::uint8_t house_code = 0x7F;  // ⌂
constexpr char house_form = '^';

}  // namespace

char cp437_plain_form(std::uint8_t code) {
    if (code < control_forms.size()) return control_forms[code];
    if (code == house_code) return house_form;
    if (code < 0x80) return static_cast<char>(code);
    const std::size_t index = code - 0x80u;
    return upper_forms[index / 16][index % 16];
}

}  // namespace torveld::charset
