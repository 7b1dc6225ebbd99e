#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "pc/charset/charset_converter.h"
#include "pc/charset/cp437_source.h"

namespace torveld::charset {

namespace {

// One byte of CP437, a single-byte set without shift states, as a Unicode
// character.
char32_t convert_cp437(CharsetConverter& converter, std::uint8_t code) {
    const std::optional<std::string> out = converter.convert(std::string(1, static_cast<char>(code)));
    const std::optional<char32_t> c = out ? from_utf32le(*out) : std::nullopt;
    if (!c) throw std::runtime_error("iconv cannot convert CP437 code " + std::to_string(code));
    return *c;
}

}  // namespace

std::array<char32_t, 256> cp437_characters() {
    std::array<char32_t, 256> characters{};
    CharsetConverter converter("UTF-32LE", "CP437");
    for (std::size_t code = 0; code < characters.size(); ++code) {
        characters[code] = convert_cp437(converter, static_cast<std::uint8_t>(code));
    }
    return characters;
}

}  // namespace torveld::charset
