// The character set the terminal is read and written in, as the locale names
// it: UTF-8, or another set (ISO-8859-1, KOI8-R, CP437 itself on a console
// with a PC font, ASCII) into which the code page 437 characters are
// converted with iconv.
//
// Which set: the locale of LC_CTYPE, named by LC_ALL, else LC_CTYPE, else
// LANG (the first one set and not empty), and the set its CODESET names
// (newlocale and nl_langinfo_l, so the program's own locale is untouched).
//   - No locale named at all: UTF-8. POSIX leaves this default to the
//     program; nearly every terminal today is UTF-8, and a show started from
//     a bare environment (a service, `env -i`) should look as it does in a
//     desktop's terminal.
//   - C or POSIX named explicitly: ASCII, the set of that locale.
//   - A locale that is not installed: the set its name spells after the dot
//     (en_US.UTF-8, de_DE.ISO-8859-1), else ASCII.
//   - A set iconv does not know, or one that does not write ASCII as ASCII
//     (UTF-16, EBCDIC, the ISO 2022 sets with their shift sequences): ASCII,
//     which every terminal shows.
// A character is written in the set only where the set writes it in one
// byte, and so in one column; any other (a character of two bytes in the
// CJK sets, which their terminals show two columns wide) is its plain
// stand-in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pc/charset/charset_converter.h"
#include "tty/key_parser.h"

namespace torveld::tty {

// The locale name that decides the character set (see above); empty when none
// is named.
std::string ctype_locale_name(std::string_view lc_all, std::string_view lc_ctype, std::string_view lang);

// The same from the environment.
std::string ctype_locale_name_from_environment();

// The character set of a locale as iconv names it ("UTF-8", "ISO-8859-1",
// "ANSI_X3.4-1968"), by the rules above.
std::string locale_codeset(std::string_view locale_name);

// Whether a set's name is UTF-8 in any of its spellings (utf8, UTF-8, utf_8).
bool is_utf8_codeset(std::string_view codeset);

inline constexpr std::string_view ascii_codeset = "ANSI_X3.4-1968";

class TerminalCharset {
public:
    // A set iconv cannot convert to and from, or that writes ASCII otherwise
    // than as ASCII, is taken as ASCII.
    explicit TerminalCharset(std::string codeset);

    // The set in use, as iconv knows it.
    [[nodiscard]] const std::string& codeset() const { return codeset_; }
    [[nodiscard]] bool is_utf8() const { return utf8_; }

    // Whether the set has the upper and lower half blocks and the full block,
    // which the pictures are drawn with.
    [[nodiscard]] bool has_blocks() const { return has_blocks_; }

    // Whether the set has, beside those, the left and right half blocks (in
    // one column each). UTF-8 has every block, the quadrants too.
    [[nodiscard]] bool has_side_halves() const { return side_halves_; }

    // A glyph (one character as UTF-8) as the terminal's set writes it: the
    // character itself where the set has it in one byte, else its plain stand-in
    // (charset::cp437_plain_form), else '?'. The bytes live as long as this object.
    std::string_view encode(std::string_view utf8_glyph);

    // How the key parser reads the bytes the terminal sends in this set: a
    // table of the bytes from 0x80 up, or, in a set that writes characters
    // in several bytes, a reader of whole characters (one key press each).
    [[nodiscard]] const KeyCharacterSet& key_set() const { return key_set_; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::string encode_new(std::string_view utf8_glyph, charset::CharsetConverter& to_terminal);

    std::string codeset_;
    bool utf8_ = false;
    bool has_blocks_ = true;
    bool side_halves_ = true;
    std::optional<charset::CharsetConverter> to_terminal_;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> encoded_;
    KeyCharacterSet key_set_;
};

}  // namespace torveld::tty
