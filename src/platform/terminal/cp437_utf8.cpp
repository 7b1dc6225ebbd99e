#include "platform/terminal/cp437_utf8.h"

#include <iconv.h>

#include <array>
#include <string>

namespace torveld::platform::terminal {

namespace {

// The customary graphic forms of codes 0 to 31 (code 0 shows as a blank).
// iconv maps these codes to the ASCII controls, which a terminal would obey
// rather than show.
constexpr std::array<std::string_view, 32> control_pictures{
    " ",  "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
};
constexpr std::string_view house = "⌂";  // code 127
constexpr std::string_view unconvertible = "?";

// Decodes one UTF-8 character; returns 0 for anything malformed. The input is
// iconv's own output, so only the well-formed shapes matter.
char32_t decode_utf8(std::string_view s) {
    const auto byte = [&s](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
    if (s.size() == 1) return byte(0);
    if (s.size() == 2) return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    if (s.size() == 3) return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    if (s.size() == 4) {
        return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
    return 0;
}

struct Table {
    std::array<std::string, 256> utf8;
    bool available = false;

    Table() {
        for (std::size_t code = 0; code < 32; ++code) utf8[code] = control_pictures[code];
        for (std::size_t code = 32; code < 128; ++code) utf8[code] = std::string(1, static_cast<char>(code));
        utf8[127] = house;
        for (std::size_t code = 128; code < 256; ++code) utf8[code] = unconvertible;

        iconv_t cd = iconv_open("UTF-8", "CP437");
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        bool all_converted = true;
        for (std::size_t code = 128; code < 256; ++code) {
            char in[1] = {static_cast<char>(code)};
            char out[8] = {};
            char* in_ptr = in;
            char* out_ptr = out;
            std::size_t in_left = sizeof in;
            std::size_t out_left = sizeof out;
            if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) || in_left != 0) {
                all_converted = false;
                continue;
            }
            utf8[code].assign(out, sizeof out - out_left);
        }
        iconv_close(cd);
        available = all_converted;
    }
};

const Table& table() {
    static const Table instance;
    return instance;
}

}  // namespace

std::string_view cp437_to_utf8(std::uint8_t code) { return table().utf8[code]; }

std::optional<std::uint8_t> cp437_from_code_point(char32_t code_point) {
    if (code_point < 0x80) return std::nullopt;
    const Table& t = table();
    for (std::size_t code = 128; code < 256; ++code) {
        if (decode_utf8(t.utf8[code]) == code_point) return static_cast<std::uint8_t>(code);
    }
    return std::nullopt;
}

bool cp437_conversion_available() { return table().available; }

}  // namespace torveld::platform::terminal
