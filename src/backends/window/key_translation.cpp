#include "backends/window/key_translation.h"

#include <array>
#include <utility>

#include "pc/keys/pc_keys.h"

namespace torveld::platform::window {

namespace {

using keys::PcKey;

// SDL's names of the keys that type no character, as the PC's.
constexpr std::array<std::pair<SDL_Keycode, PcKey>, 27> named_keys{{
    {SDLK_RETURN, PcKey::enter},     {SDLK_KP_ENTER, PcKey::keypad_enter}, {SDLK_ESCAPE, PcKey::escape},
    {SDLK_BACKSPACE, PcKey::backspace}, {SDLK_TAB, PcKey::tab},
    {SDLK_F1, PcKey::f1},   {SDLK_F2, PcKey::f2},   {SDLK_F3, PcKey::f3},   {SDLK_F4, PcKey::f4},
    {SDLK_F5, PcKey::f5},   {SDLK_F6, PcKey::f6},   {SDLK_F7, PcKey::f7},   {SDLK_F8, PcKey::f8},
    {SDLK_F9, PcKey::f9},   {SDLK_F10, PcKey::f10}, {SDLK_F11, PcKey::f11}, {SDLK_F12, PcKey::f12},
    {SDLK_HOME, PcKey::home}, {SDLK_UP, PcKey::up},     {SDLK_PAGEUP, PcKey::page_up},
    {SDLK_LEFT, PcKey::left}, {SDLK_RIGHT, PcKey::right}, {SDLK_END, PcKey::end},
    {SDLK_DOWN, PcKey::down}, {SDLK_PAGEDOWN, PcKey::page_down}, {SDLK_INSERT, PcKey::insert},
    {SDLK_DELETE, PcKey::del},
}};

// The keypad without Num Lock works as the cursor block.
constexpr std::array<std::pair<SDL_Keycode, PcKey>, 11> keypad_keys{{
    {SDLK_KP_7, PcKey::home}, {SDLK_KP_8, PcKey::up},            {SDLK_KP_9, PcKey::page_up},
    {SDLK_KP_4, PcKey::left}, {SDLK_KP_5, PcKey::keypad_centre}, {SDLK_KP_6, PcKey::right},
    {SDLK_KP_1, PcKey::end},  {SDLK_KP_2, PcKey::down},          {SDLK_KP_3, PcKey::page_down},
    {SDLK_KP_0, PcKey::insert}, {SDLK_KP_PERIOD, PcKey::del},
}};

// AltGr (reported as KMOD_MODE) types characters and is not Alt.
bool alt_held(std::uint16_t modifiers) { return (modifiers & KMOD_ALT) != 0; }
bool ctrl_held(std::uint16_t modifiers) { return (modifiers & KMOD_CTRL) != 0; }
bool shift_held(std::uint16_t modifiers) { return (modifiers & KMOD_SHIFT) != 0; }

keys::Modifiers held(std::uint16_t modifiers) {
    return {.shift = shift_held(modifiers), .ctrl = ctrl_held(modifiers), .alt = alt_held(modifiers)};
}

KeyDown gives(std::optional<KeyPress> key) { return {key, false}; }

// The character of the US layout at a key's place, which is what the PC
// reports with Alt whatever the layout says the key is; '\0' for none.
char us_character_at(SDL_Scancode place) {
    if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) return static_cast<char>('a' + (place - SDL_SCANCODE_A));
    if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9) return static_cast<char>('1' + (place - SDL_SCANCODE_1));
    switch (place) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_SPACE: return ' ';
        case SDL_SCANCODE_MINUS: return '-';
        case SDL_SCANCODE_EQUALS: return '=';
        case SDL_SCANCODE_LEFTBRACKET: return '[';
        case SDL_SCANCODE_RIGHTBRACKET: return ']';
        case SDL_SCANCODE_BACKSLASH: return '\\';
        case SDL_SCANCODE_SEMICOLON: return ';';
        case SDL_SCANCODE_APOSTROPHE: return '\'';
        case SDL_SCANCODE_GRAVE: return '`';
        case SDL_SCANCODE_COMMA: return ',';
        case SDL_SCANCODE_PERIOD: return '.';
        case SDL_SCANCODE_SLASH: return '/';
        default: return '\0';
    }
}

bool is_printable(SDL_Keycode key) { return key >= SDLK_SPACE && key <= '~'; }

bool is_keypad_text_key(SDL_Keycode key) {
    return key == SDLK_KP_DIVIDE || key == SDLK_KP_MULTIPLY || key == SDLK_KP_MINUS || key == SDLK_KP_PLUS;
}

std::optional<KeyPress> alt_character(const KeyInput& input) {
    // Space is Alt+Space wherever the layout puts it.
    if (input.key == SDLK_SPACE) return keys::alt_character_press(' ');
    const char place = us_character_at(input.scancode);
    if (place == '\0' || place == ' ') return std::nullopt;
    return keys::alt_character_press(place);
}

}  // namespace

KeyDown translate_key_down(const KeyInput& input) {
    const std::uint16_t m = input.modifiers;
    for (const auto& [key, pc_key] : named_keys) {
        if (key == input.key) return gives(keys::named_key_press(pc_key, held(m)));
    }
    for (const auto& [key, pc_key] : keypad_keys) {
        if (key != input.key) continue;
        // With Num Lock the keypad types digits, which arrive as text.
        if ((m & KMOD_NUM) != 0 && !ctrl_held(m) && !alt_held(m)) return {std::nullopt, true};
        // With Alt the keypad types a code by number, which gives no key of its own.
        if (alt_held(m)) return {};
        return gives(keys::named_key_press(pc_key, {.ctrl = ctrl_held(m)}));
    }
    if (input.key == SDLK_PAUSE || input.scancode == SDL_SCANCODE_PAUSE) {
        return gives(keys::named_key_press(PcKey::pause_break, held(m)));
    }
    if (is_printable(input.key) || is_keypad_text_key(input.key)) {
        if (alt_held(m)) return gives(is_printable(input.key) ? alt_character(input) : std::nullopt);
        // Ctrl combinations go by the character the layout puts on the key.
        if (ctrl_held(m)) {
            return gives(is_printable(input.key) ? keys::ctrl_character_press(static_cast<char>(input.key))
                                                 : std::nullopt);
        }
        return {std::nullopt, true};
    }
    // Modifiers alone, lock keys and keys the PC has no code for.
    return {};
}

WindowKey window_key(const KeyInput& input) {
    const std::uint16_t m = input.modifiers;
    if ((input.key == SDLK_RETURN || input.key == SDLK_KP_ENTER) && alt_held(m) && !ctrl_held(m)) {
        return WindowKey::toggle_full_screen;
    }
    if (input.key == SDLK_F5 && ctrl_held(m) && !alt_held(m)) return WindowKey::save_screen;
    return WindowKey::none;
}

}  // namespace torveld::platform::window
