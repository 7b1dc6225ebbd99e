#include "tty/terminal_charset.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "pc/charset/cp437.h"

namespace torveld::tty {

namespace {

using charset::full_block_code;
using charset::lower_half_block_code;
using charset::upper_half_block_code;
// The left and right half blocks, beside the upper and lower ones.
constexpr std::uint8_t left_half_block_code = 0xDD;
constexpr std::uint8_t right_half_block_code = 0xDE;
constexpr char unknown_character = '?';

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The set a locale's name spells: "de_DE.ISO-8859-1@euro" gives ISO-8859-1.
std::string codeset_in_name(std::string_view name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return std::string(ascii_codeset);
    std::string_view set = name.substr(dot + 1);
    set = set.substr(0, set.find('@'));
    return set.empty() ? std::string(ascii_codeset) : std::string(set);
}

// Whether iconv converts between the set and Unicode both ways.
bool iconv_knows(const std::string& codeset) {
    try {
        charset::CharsetConverter to(codeset.c_str(), "UTF-32LE");
        charset::CharsetConverter from("UTF-32LE", codeset.c_str());
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Whether the set writes every printable ASCII character as that one byte,
// as the show's control sequences and its text assume. UTF-16 and UTF-32
// (a byte-order mark and zeros), EBCDIC (IBM037 writes a space as '@') and
// the ISO 2022 sets (a shift sequence before the text) do not.
bool ascii_compatible(charset::CharsetConverter& to_terminal) {
    for (char32_t c = 0x20; c < 0x7F; ++c) {
        const std::optional<std::string> out = to_terminal.convert(charset::to_utf32le(c));
        if (!out || *out != std::string(1, static_cast<char>(c))) return false;
    }
    return true;
}

// A character as the set writes it, where that takes one cell: a single
// byte. A character written in more bytes (in GB18030, EUC-JP, BIG5 or
// Shift JIS: √, the shades, the blocks and the box lines) is two columns wide
// on the terminals of those sets, and would push the rest of its line to
// the right; so is any character written with a shift sequence.
std::optional<std::string> one_column_form(charset::CharsetConverter& to_terminal, char32_t c) {
    std::optional<std::string> out = to_terminal.convert(charset::to_utf32le(c));
    if (!out || out->size() != 1) return std::nullopt;
    return out;
}

// What the key parser makes of each byte from 0x80 up in a single-byte set
// other than UTF-8: the code page 437 code of the character it is, or the
// byte itself where it is no character (0x80 in ASCII).
KeyCharacterSet single_byte_keys(const std::string& codeset) {
    charset::CharsetConverter from_terminal("UTF-32LE", codeset.c_str());
    std::array<std::uint8_t, 128> codes{};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(0x80 + i);
        const std::optional<std::string> out = from_terminal.convert(std::string(1, static_cast<char>(byte)));
        const std::optional<char32_t> c = out ? charset::from_utf32le(*out) : std::nullopt;
        codes[i] = c ? charset::cp437_key_code(*c) : byte;
    }
    return {codes, {}};
}

// Whether the set writes characters in more than one byte: some byte from
// 0x81 up followed by one of the trail bytes the CJK sets use (0x30 and 0x40
// in GB18030 and Shift JIS, 0xA1 in the EUC sets and BIG5) is one character.
bool writes_multi_byte(charset::CharsetConverter& from_terminal) {
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (const int trail : {0x40, 0xA1}) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::optional<std::string> out = from_terminal.convert(pair);
            if (out && charset::from_utf32le(*out)) return true;
        }
    }
    return false;
}

// The longest character of the multi-byte sets (GB18030's four bytes; EUC-JP
// takes three).
constexpr std::size_t longest_character_bytes = 4;

// Reads a multi-byte set's characters for the key parser: the shortest front
// of the bytes that is one whole character of the set is that character. A
// control byte (an Escape that begins a key's sequence) continues no
// character, nor do bytes that make none in the longest form.
KeyCharacterSet multi_byte_keys(const std::string& codeset) {
    auto from_terminal = std::make_shared<charset::CharsetConverter>("UTF-32LE", codeset.c_str());
    KeyCharacterSet set;
    set.multi_byte = [from_terminal](std::span<const std::uint8_t> bytes) -> KeyCharacter {
        const std::size_t most = std::min(bytes.size(), longest_character_bytes);
        for (std::size_t length = 1; length <= most; ++length) {
            if (length > 1 && bytes[length - 1] < 0x20) return {1, std::nullopt};
            const std::string front(reinterpret_cast<const char*>(bytes.data()), length);
            const std::optional<std::string> out = from_terminal->convert(front);
            const std::optional<char32_t> c = out ? charset::from_utf32le(*out) : std::nullopt;
            if (c) return {length, charset::cp437_key_code(*c)};
        }
        if (most == longest_character_bytes) return {1, std::nullopt};
        return {};
    };
    return set;
}

// How the key parser reads the set's bytes from 0x80 up.
KeyCharacterSet key_character_set(const std::string& codeset) {
    charset::CharsetConverter from_terminal("UTF-32LE", codeset.c_str());
    return writes_multi_byte(from_terminal) ? multi_byte_keys(codeset) : single_byte_keys(codeset);
}

}  // namespace

std::string ctype_locale_name(std::string_view lc_all, std::string_view lc_ctype, std::string_view lang) {
    for (const std::string_view name : {lc_all, lc_ctype, lang}) {
        if (!name.empty()) return std::string(name);
    }
    return {};
}

std::string ctype_locale_name_from_environment() {
    return ctype_locale_name(environment("LC_ALL"), environment("LC_CTYPE"), environment("LANG"));
}

std::string locale_codeset(std::string_view locale_name) {
    if (locale_name.empty()) return "UTF-8";
    const std::string name(locale_name);
    const locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return codeset_in_name(name);
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset.empty() ? std::string(ascii_codeset) : codeset;
}

bool is_utf8_codeset(std::string_view codeset) {
    std::string plain;
    for (const char c : codeset) {
        if (c != '-' && c != '_') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return plain == "utf8";
}

TerminalCharset::TerminalCharset(std::string codeset) : codeset_(std::move(codeset)) {
    utf8_ = is_utf8_codeset(codeset_);
    if (utf8_) return;
    if (!iconv_knows(codeset_)) codeset_ = std::string(ascii_codeset);
    to_terminal_.emplace(codeset_.c_str(), "UTF-32LE");
    if (!ascii_compatible(*to_terminal_)) {
        codeset_ = std::string(ascii_codeset);
        to_terminal_.emplace(codeset_.c_str(), "UTF-32LE");
    }
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        const std::optional<std::string> own = one_column_form(*to_terminal_, charset::cp437_to_unicode(byte));
        encoded_.try_emplace(std::string(charset::cp437_to_utf8(byte)), own.value_or(std::string(1, charset::cp437_plain_form(byte))));
    }
    for (const std::uint8_t block : {full_block_code, lower_half_block_code, upper_half_block_code}) {
        if (!one_column_form(*to_terminal_, charset::cp437_to_unicode(block))) has_blocks_ = false;
    }
    side_halves_ = has_blocks_;
    for (const std::uint8_t block : {left_half_block_code, right_half_block_code}) {
        if (!one_column_form(*to_terminal_, charset::cp437_to_unicode(block))) side_halves_ = false;
    }
    key_set_ = key_character_set(codeset_);
}

std::string TerminalCharset::encode_new(std::string_view utf8_glyph, charset::CharsetConverter& to_terminal) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(utf8_glyph.data());
    const charset::Utf8Step step = charset::read_utf8({data, utf8_glyph.size()});
    if (!step.character || step.length != utf8_glyph.size()) return std::string(1, unknown_character);
    return one_column_form(to_terminal, *step.character).value_or(std::string(1, unknown_character));
}

std::string_view TerminalCharset::encode(std::string_view utf8_glyph) {
    if (utf8_) return utf8_glyph;
    if (const auto known = encoded_.find(utf8_glyph); known != encoded_.end()) return known->second;
    // A glyph outside code page 437: converted once, then kept.
    return encoded_.try_emplace(std::string(utf8_glyph), encode_new(utf8_glyph, *to_terminal_)).first->second;
}

}  // namespace torveld::tty
