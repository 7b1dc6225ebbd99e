#include "backends/web/web_keys.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "pc/charset/cp437.h"
#include "pc/keys/pc_keys.h"

namespace torveld::platform::web {

namespace {

using keys::PcKey;

// The character of the US layout at a key's place (KeyboardEvent.code), which
// is what the PC reports with Alt whatever the layout says the key is; '\0'
// for none.
constexpr std::array<std::pair<std::string_view, char>, 13> us_punctuation{{
    {"Space", ' '},      {"Minus", '-'},       {"Equal", '='},     {"BracketLeft", '['}, {"BracketRight", ']'},
    {"Backslash", '\\'}, {"Semicolon", ';'},   {"Quote", '\''},    {"Backquote", '`'},   {"Comma", ','},
    {"Period", '.'},     {"Slash", '/'},       {"IntlBackslash", '\\'},
}};

char us_character_at(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return static_cast<char>(code[3] - 'A' + 'a');
    }
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') return code[5];
    for (const auto& [name, character] : us_punctuation) {
        if (name == code) return character;
    }
    return '\0';
}

// The one character a printable key's KeyboardEvent.key holds; nothing for a
// named key ("Shift", "Dead", "Unidentified") or text of more characters.
std::optional<char32_t> single_character(std::string_view key) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    const charset::Utf8Step step = charset::read_utf8(bytes);
    if (step.length == 0 || step.length != key.size()) return std::nullopt;
    return step.character;
}

// The PC's named key for a browser's key event. The keypad's Enter, and its
// centre key without Num Lock ("Clear"), are told apart by their place.
std::optional<PcKey> named_key(std::string_view code, std::string_view key) {
    if (code == "NumpadEnter") return PcKey::keypad_enter;
    if (code == "Numpad5" && key == "Clear") return PcKey::keypad_centre;
    return keys::pc_key_named(key);
}

}  // namespace

std::optional<KeyPress> translate_web_key(std::string_view code, std::string_view key, int modifiers) {
    const keys::Modifiers held{.shift = (modifiers & modifier_shift) != 0,
                               .ctrl = (modifiers & modifier_ctrl) != 0,
                               .alt = (modifiers & modifier_alt) != 0};
    if (const std::optional<PcKey> named = named_key(code, key)) return keys::named_key_press(*named, held);
    const std::optional<char32_t> character = single_character(key);
    // Modifiers alone, dead keys and keys the PC has no code for.
    if (!character || *character < 0x20 || *character == 0x7F) return std::nullopt;
    if (held.alt) {
        const char place = *character == U' ' ? ' ' : us_character_at(code);
        return place == '\0' ? std::nullopt : keys::alt_character_press(place);
    }
    // Ctrl combinations go by the character the layout puts on the key,
    // which the browser gives shifted when Shift is held too; where that
    // shifted character has no Ctrl code (Ctrl+Shift+- gives '_'), the key's
    // unshifted place decides, as in the window.
    if (held.ctrl) {
        if (*character >= 0x80) return std::nullopt;
        char c = static_cast<char>(*character);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (const std::optional<KeyPress> press = keys::ctrl_character_press(c)) return press;
        const char place = us_character_at(code);
        return place == '\0' ? std::nullopt : keys::ctrl_character_press(place);
    }
    return KeyPress{charset::cp437_key_code(*character), 0};
}

}  // namespace torveld::platform::web
