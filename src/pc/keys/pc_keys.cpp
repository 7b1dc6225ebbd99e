#include "pc/keys/pc_keys.h"

#include <array>
#include <cstddef>
#include <utility>

namespace torveld::keys {

namespace {

using Gives = std::optional<platform::KeyPress>;

constexpr Gives character(std::uint8_t code) { return platform::KeyPress{code, 0}; }
constexpr Gives scan(std::uint8_t scan_code) { return platform::KeyPress{0, scan_code}; }
constexpr Gives nothing = std::nullopt;

// A named key: its name and what it gives alone, with Shift, with Ctrl and
// with Alt.
struct NamedKey {
    std::string_view name;
    Gives plain;
    Gives shift;
    Gives ctrl;
    Gives alt;
};

constexpr NamedKey function_key(std::string_view name, std::uint8_t index) {
    return {name, scan(0x3B + index), scan(0x54 + index), scan(0x5E + index), scan(0x68 + index)};
}

// The cursor and editing keys: Shift gives the same as the key alone.
constexpr NamedKey cursor_key(std::string_view name, std::uint8_t plain, std::uint8_t ctrl, std::uint8_t alt) {
    return {name, scan(plain), scan(plain), scan(ctrl), scan(alt)};
}

// In the order of PcKey.
constexpr std::array<NamedKey, pc_key_count> named_keys{{
    {"Enter", character(13), character(13), character(10), scan(0x1C)},
    {"NumpadEnter", character(13), character(13), character(10), scan(0xA6)},
    {"Escape", character(27), character(27), character(27), scan(0x01)},
    {"Backspace", character(8), character(8), character(127), scan(0x0E)},
    {"Tab", character(9), scan(0x0F), scan(0x94), scan(0xA5)},
    function_key("F1", 0),
    function_key("F2", 1),
    function_key("F3", 2),
    function_key("F4", 3),
    function_key("F5", 4),
    function_key("F6", 5),
    function_key("F7", 6),
    function_key("F8", 7),
    function_key("F9", 8),
    function_key("F10", 9),
    {"F11", scan(0x85), scan(0x87), scan(0x89), scan(0x8B)},
    {"F12", scan(0x86), scan(0x88), scan(0x8A), scan(0x8C)},
    cursor_key("ArrowUp", 0x48, 0x8D, 0x98),
    cursor_key("ArrowDown", 0x50, 0x91, 0xA0),
    cursor_key("ArrowLeft", 0x4B, 0x73, 0x9B),
    cursor_key("ArrowRight", 0x4D, 0x74, 0x9D),
    cursor_key("Home", 0x47, 0x77, 0x97),
    cursor_key("End", 0x4F, 0x75, 0x9F),
    cursor_key("PageUp", 0x49, 0x84, 0x99),
    cursor_key("PageDown", 0x51, 0x76, 0xA1),
    cursor_key("Insert", 0x52, 0x92, 0xA2),
    cursor_key("Delete", 0x53, 0x93, 0xA3),
    // Alt with the keypad types a code by number, which gives no key of its own.
    {"Numpad5", scan(0x4C), scan(0x4C), scan(0x8F), nothing},
    {"Pause", nothing, nothing, scan(0x00), nothing},
}};

const NamedKey& entry(PcKey key) { return named_keys[static_cast<std::size_t>(key)]; }

// The main block by place on the US layout, with the scan code Alt gives there.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> alt_rows{{
    {"qwertyuiop[]", 0x10},
    {"asdfghjkl;'`", 0x1E},
    {"\\zxcvbnm,./", 0x2B},
    {"1234567890-=", 0x78},
}};

}  // namespace

std::optional<platform::KeyPress> named_key_press(PcKey key, Modifiers held) {
    const NamedKey& k = entry(key);
    // Ctrl+Break is code 0, scan code 0 whatever else is held.
    if (key == PcKey::pause_break) return held.ctrl ? k.ctrl : nothing;
    if (held.alt) return k.alt;
    if (held.ctrl) return k.ctrl;
    if (held.shift) return k.shift;
    return k.plain;
}

std::optional<platform::KeyPress> ctrl_character_press(char key) {
    if (key >= 'a' && key <= 'z') return character(static_cast<std::uint8_t>(key - 'a' + 1));
    switch (key) {
        case '[': return character(27);
        case '\\': return character(28);
        case ']': return character(29);
        case '6': return character(30);
        case '-': return character(31);
        case ' ': return character(32);
        // Ctrl+2 types the character 0, which the PC reports as scan code 3.
        case '2': return scan(0x03);
        default: return nothing;
    }
}

std::optional<platform::KeyPress> alt_character_press(char key) {
    if (key == ' ') return character(32);
    const char c = key >= 'A' && key <= 'Z' ? static_cast<char>(key - 'A' + 'a') : key;
    if (c == '\0') return nothing;
    for (const auto& [row, first] : alt_rows) {
        const std::size_t at = row.find(c);
        if (at != std::string_view::npos) return scan(static_cast<std::uint8_t>(first + at));
    }
    return nothing;
}

std::string_view pc_key_name(PcKey key) { return entry(key).name; }

std::optional<PcKey> pc_key_named(std::string_view name) {
    for (std::size_t i = 0; i < named_keys.size(); ++i) {
        if (named_keys[i].name == name) return static_cast<PcKey>(i);
    }
    return std::nullopt;
}

}  // namespace torveld::keys
