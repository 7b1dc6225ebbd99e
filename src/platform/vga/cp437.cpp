#include "platform/vga/cp437.h"

#include <array>
#include <stdexcept>

#include "platform/vga/cp437_source.h"

namespace torveld::platform::vga {

namespace {

// The pictures the display draws for the control codes 0x00 to 0x1F. Code 0
// is a blank cell.
constexpr std::array<char32_t, 32> control_pictures{
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};
constexpr std::uint8_t delete_code = 0x7F;
constexpr char32_t house = U'⌂';

struct Tables {
    std::array<char32_t, 256> unicode{};
    std::array<std::string, 256> utf8;
};

Tables build_tables() {
    Tables t;
    const std::array<char32_t, 256> characters = cp437_characters();
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        // The conversion gives the control characters themselves for these
        // codes.
        if (byte < control_pictures.size()) {
            t.unicode[byte] = control_pictures[byte];
        } else if (byte == delete_code) {
            t.unicode[byte] = house;
        } else {
            t.unicode[byte] = characters[byte];
        }
        append_utf8(t.utf8[byte], t.unicode[byte]);
    }
    return t;
}

const Tables& tables() {
    static const Tables built = build_tables();
    return built;
}

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code) { return tables().unicode[code]; }

std::string_view cp437_to_utf8(std::uint8_t code) { return tables().utf8[code]; }

std::optional<std::uint8_t> cp437_from_unicode(char32_t c) {
    if (c < 0x80) return std::nullopt;
    const Tables& t = tables();
    for (std::size_t code = 0x80; code < t.unicode.size(); ++code) {
        if (t.unicode[code] == c) return static_cast<std::uint8_t>(code);
    }
    return std::nullopt;
}

bool cp437_available() {
    try {
        tables();
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

void append_utf8(std::string& out, char32_t c) {
    auto put = [&out](std::uint32_t byte) { out += static_cast<char>(byte); };
    const auto v = static_cast<std::uint32_t>(c);
    if (v < 0x80) {
        put(v);
    } else if (v < 0x800) {
        put(0xC0 | v >> 6);
        put(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
        put(0xE0 | v >> 12);
        put(0x80 | (v >> 6 & 0x3F));
        put(0x80 | (v & 0x3F));
    } else {
        put(0xF0 | v >> 18);
        put(0x80 | (v >> 12 & 0x3F));
        put(0x80 | (v >> 6 & 0x3F));
        put(0x80 | (v & 0x3F));
    }
}

std::string cp437_string_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char byte : bytes) out += cp437_to_utf8(static_cast<std::uint8_t>(byte));
    return out;
}

}  // namespace torveld::platform::vga
