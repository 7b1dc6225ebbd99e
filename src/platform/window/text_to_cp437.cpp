#include "platform/window/text_to_cp437.h"

#include <algorithm>
#include <stdexcept>

namespace torveld::platform::window {

namespace {

// What iconv_open gives when it fails.
const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);
constexpr std::uint8_t unknown_character = '?';

// The length of the UTF-8 sequence that begins with this byte; a stray
// continuation byte or an invalid lead byte counts as one.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    return 1;
}

}  // namespace

TextToCp437::TextToCp437() : converter_(iconv_open("CP437", "UTF-8")) {
    if (converter_ == no_converter) throw std::runtime_error("no code page 437 converter (iconv)");
}

TextToCp437::~TextToCp437() { iconv_close(converter_); }

std::vector<KeyPress> TextToCp437::key_presses(std::string_view utf8) {
    std::vector<KeyPress> keys;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t length = std::min(sequence_length(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
        // Converted one character at a time, so a character without a code
        // costs only itself.
        char in_bytes[4];
        utf8.copy(in_bytes, length, at);
        char* in = in_bytes;
        std::size_t in_left = length;
        char out_byte = 0;
        char* out = &out_byte;
        std::size_t out_left = 1;
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        const std::size_t result = iconv(converter_, &in, &in_left, &out, &out_left);
        const bool converted = result != static_cast<std::size_t>(-1) && in_left == 0 && out_left == 0;
        keys.push_back({converted ? static_cast<std::uint8_t>(out_byte) : unknown_character, 0});
        at += length;
    }
    return keys;
}

}  // namespace torveld::platform::window
