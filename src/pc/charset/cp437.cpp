#include "pc/charset/cp437.h"

#include <array>
#include <stdexcept>

#include "pc/charset/cp437_source.h"

namespace torveld::charset {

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

std::uint8_t cp437_key_code(char32_t c) {
    if (c < 0x80) return static_cast<std::uint8_t>(c);
    return cp437_from_unicode(c).value_or(no_cp437_form);
}

Utf8Step read_utf8(std::span<const std::uint8_t> bytes) {
    // Nothing to read is a character cut short before it began.
    if (bytes.empty()) return {};
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return {1, std::nullopt};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= bytes.size()) return {};
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        // The second byte rules out overlong forms, surrogates and values past U+10FFFF.
        if (k == 1 && lead == 0xE0) low = 0xA0;
        if (k == 1 && lead == 0xED) high = 0x9F;
        if (k == 1 && lead == 0xF0) low = 0x90;
        if (k == 1 && lead == 0xF4) high = 0x8F;
        if (bytes[k] < low || bytes[k] > high) return {k, std::nullopt};
        c = (c << 6) | (bytes[k] & 0x3F);
    }
    return {length, c};
}

std::vector<std::uint8_t> utf8_to_cp437_keys(std::string_view text) {
    std::vector<std::uint8_t> codes;
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8Step step = read_utf8({data + at, text.size() - at});
        // A character cut off at the end: nothing more follows it.
        if (step.length == 0) break;
        if (step.character) codes.push_back(cp437_key_code(*step.character));
        at += step.length;
    }
    return codes;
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

}  // namespace torveld::charset
