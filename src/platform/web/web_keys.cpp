#include "platform/web/web_keys.h"

#include <array>
#include <cstdint>

#include "platform/vga/cp437.h"

namespace torveld::platform::web {

namespace {

struct NamedKey {
    std::string_view code;
    KeyPress plain;
};

constexpr std::array named_keys{
    NamedKey{"Enter", {13, 0}},      NamedKey{"NumpadEnter", {13, 0}}, NamedKey{"Escape", {27, 0}},
    NamedKey{"Backspace", {8, 0}},   NamedKey{"Tab", {9, 0}},          NamedKey{"F1", {0, 0x3B}},
    NamedKey{"F2", {0, 0x3C}},       NamedKey{"F3", {0, 0x3D}},        NamedKey{"F4", {0, 0x3E}},
    NamedKey{"F6", {0, 0x40}},       NamedKey{"F7", {0, 0x41}},        NamedKey{"F8", {0, 0x42}},
    NamedKey{"F9", {0, 0x43}},       NamedKey{"F10", {0, 0x44}},       NamedKey{"ArrowUp", {0, 0x48}},
    NamedKey{"ArrowDown", {0, 0x50}}, NamedKey{"ArrowLeft", {0, 0x4B}}, NamedKey{"ArrowRight", {0, 0x4D}},
    NamedKey{"Home", {0, 0x47}},     NamedKey{"End", {0, 0x4F}},       NamedKey{"PageUp", {0, 0x49}},
    NamedKey{"PageDown", {0, 0x51}}, NamedKey{"Insert", {0, 0x52}},    NamedKey{"Delete", {0, 0x53}},
};

// The one character a .key of a printable key holds, or 0 for a named key
// ("Shift", "Dead", "F1") or text that is not one well-formed character.
char32_t single_character(std::string_view utf8) {
    if (utf8.empty()) return 0;
    const auto b0 = static_cast<std::uint8_t>(utf8[0]);
    std::size_t length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || utf8.size() != length) return 0;
    char32_t c = length == 1 ? b0 : b0 & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<std::uint8_t>(utf8[i]) & 0x3F);
    return c;
}

}  // namespace

std::optional<KeyPress> translate_web_key(std::string_view code, std::string_view key, int modifiers) {
    for (const NamedKey& named : named_keys) {
        if (named.code == code) return named.plain;
    }
    const char32_t c = single_character(key);
    if (c < 32 || c == 127) return std::nullopt;
    if ((modifiers & modifier_ctrl) != 0 && c < 128 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) {
        return KeyPress{static_cast<std::uint8_t>((c | 0x20) - 'a' + 1), 0};
    }
    if (c < 128) return KeyPress{static_cast<std::uint8_t>(c), 0};
    // A character the set lacks still ends a pause.
    return KeyPress{vga::cp437_from_unicode(c).value_or('?'), 0};
}

}  // namespace torveld::platform::web
