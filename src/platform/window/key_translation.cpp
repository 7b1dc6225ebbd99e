#include "platform/window/key_translation.h"

#include <array>

namespace torveld::platform::window {

namespace {

// What a key gives in one modifier state: nothing, a character code, or code 0
// with a scan code.
struct Gives {
    bool present = false;
    KeyPress key;
};

constexpr Gives nothing{};
constexpr Gives character(std::uint8_t code) { return {true, {code, 0}}; }
constexpr Gives scan(std::uint8_t scan_code) { return {true, {0, scan_code}}; }

// A key that types no character: what it gives alone (or with Shift, where the
// PC gives the same), with Shift, with Ctrl and with Alt.
struct NamedKey {
    SDL_Keycode key;
    Gives plain;
    Gives shift;
    Gives ctrl;
    Gives alt;
};

constexpr std::uint8_t f1_scan = 0x3B;
constexpr std::uint8_t shift_f1_scan = 0x54;
constexpr std::uint8_t ctrl_f1_scan = 0x5E;
constexpr std::uint8_t alt_f1_scan = 0x68;

constexpr NamedKey function_key(SDL_Keycode key, std::uint8_t index) {
    return {key, scan(f1_scan + index), scan(shift_f1_scan + index), scan(ctrl_f1_scan + index),
            scan(alt_f1_scan + index)};
}

// The cursor block: Shift gives the same as the key alone.
constexpr NamedKey cursor_key(SDL_Keycode key, std::uint8_t plain, std::uint8_t ctrl, std::uint8_t alt) {
    return {key, scan(plain), scan(plain), scan(ctrl), scan(alt)};
}

constexpr std::array named_keys{
    NamedKey{SDLK_RETURN, character(13), character(13), character(10), scan(0x1C)},
    NamedKey{SDLK_KP_ENTER, character(13), character(13), character(10), scan(0xA6)},
    NamedKey{SDLK_ESCAPE, character(27), character(27), character(27), scan(0x01)},
    NamedKey{SDLK_BACKSPACE, character(8), character(8), character(127), scan(0x0E)},
    NamedKey{SDLK_TAB, character(9), scan(0x0F), scan(0x94), scan(0xA5)},
    function_key(SDLK_F1, 0),
    function_key(SDLK_F2, 1),
    function_key(SDLK_F3, 2),
    function_key(SDLK_F4, 3),
    function_key(SDLK_F5, 4),
    function_key(SDLK_F6, 5),
    function_key(SDLK_F7, 6),
    function_key(SDLK_F8, 7),
    function_key(SDLK_F9, 8),
    function_key(SDLK_F10, 9),
    NamedKey{SDLK_F11, scan(0x85), scan(0x87), scan(0x89), scan(0x8B)},
    NamedKey{SDLK_F12, scan(0x86), scan(0x88), scan(0x8A), scan(0x8C)},
    cursor_key(SDLK_HOME, 0x47, 0x77, 0x97),
    cursor_key(SDLK_UP, 0x48, 0x8D, 0x98),
    cursor_key(SDLK_PAGEUP, 0x49, 0x84, 0x99),
    cursor_key(SDLK_LEFT, 0x4B, 0x73, 0x9B),
    cursor_key(SDLK_RIGHT, 0x4D, 0x74, 0x9D),
    cursor_key(SDLK_END, 0x4F, 0x75, 0x9F),
    cursor_key(SDLK_DOWN, 0x50, 0x91, 0xA0),
    cursor_key(SDLK_PAGEDOWN, 0x51, 0x76, 0xA1),
    cursor_key(SDLK_INSERT, 0x52, 0x92, 0xA2),
    cursor_key(SDLK_DELETE, 0x53, 0x93, 0xA3),
};

// The keypad without Num Lock works as the cursor block; with Alt held it is
// the PC's way of typing a code by number, which gives no key of its own.
struct KeypadKey {
    SDL_Keycode key;
    std::uint8_t plain;
    std::uint8_t ctrl;
};

constexpr std::array keypad_keys{
    KeypadKey{SDLK_KP_7, 0x47, 0x77}, KeypadKey{SDLK_KP_8, 0x48, 0x8D},      KeypadKey{SDLK_KP_9, 0x49, 0x84},
    KeypadKey{SDLK_KP_4, 0x4B, 0x73}, KeypadKey{SDLK_KP_5, 0x4C, 0x8F},      KeypadKey{SDLK_KP_6, 0x4D, 0x74},
    KeypadKey{SDLK_KP_1, 0x4F, 0x75}, KeypadKey{SDLK_KP_2, 0x50, 0x91},      KeypadKey{SDLK_KP_3, 0x51, 0x76},
    KeypadKey{SDLK_KP_0, 0x52, 0x92}, KeypadKey{SDLK_KP_PERIOD, 0x53, 0x93},
};

// PC scan codes of the main block by the key's position, which is what the PC
// reports with Alt whatever the layout says the key is.
struct PositionScan {
    SDL_Scancode scancode;
    std::uint8_t scan;
};

constexpr std::array alt_position_scans{
    PositionScan{SDL_SCANCODE_Q, 0x10},         PositionScan{SDL_SCANCODE_W, 0x11},
    PositionScan{SDL_SCANCODE_E, 0x12},         PositionScan{SDL_SCANCODE_R, 0x13},
    PositionScan{SDL_SCANCODE_T, 0x14},         PositionScan{SDL_SCANCODE_Y, 0x15},
    PositionScan{SDL_SCANCODE_U, 0x16},         PositionScan{SDL_SCANCODE_I, 0x17},
    PositionScan{SDL_SCANCODE_O, 0x18},         PositionScan{SDL_SCANCODE_P, 0x19},
    PositionScan{SDL_SCANCODE_LEFTBRACKET, 0x1A}, PositionScan{SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    PositionScan{SDL_SCANCODE_A, 0x1E},         PositionScan{SDL_SCANCODE_S, 0x1F},
    PositionScan{SDL_SCANCODE_D, 0x20},         PositionScan{SDL_SCANCODE_F, 0x21},
    PositionScan{SDL_SCANCODE_G, 0x22},         PositionScan{SDL_SCANCODE_H, 0x23},
    PositionScan{SDL_SCANCODE_J, 0x24},         PositionScan{SDL_SCANCODE_K, 0x25},
    PositionScan{SDL_SCANCODE_L, 0x26},         PositionScan{SDL_SCANCODE_SEMICOLON, 0x27},
    PositionScan{SDL_SCANCODE_APOSTROPHE, 0x28}, PositionScan{SDL_SCANCODE_GRAVE, 0x29},
    PositionScan{SDL_SCANCODE_BACKSLASH, 0x2B}, PositionScan{SDL_SCANCODE_Z, 0x2C},
    PositionScan{SDL_SCANCODE_X, 0x2D},         PositionScan{SDL_SCANCODE_C, 0x2E},
    PositionScan{SDL_SCANCODE_V, 0x2F},         PositionScan{SDL_SCANCODE_B, 0x30},
    PositionScan{SDL_SCANCODE_N, 0x31},         PositionScan{SDL_SCANCODE_M, 0x32},
    PositionScan{SDL_SCANCODE_COMMA, 0x33},     PositionScan{SDL_SCANCODE_PERIOD, 0x34},
    PositionScan{SDL_SCANCODE_SLASH, 0x35},
    // The digit row gives codes of its own with Alt, 0x78 for 1 up to 0x83 for =.
    PositionScan{SDL_SCANCODE_1, 0x78},         PositionScan{SDL_SCANCODE_2, 0x79},
    PositionScan{SDL_SCANCODE_3, 0x7A},         PositionScan{SDL_SCANCODE_4, 0x7B},
    PositionScan{SDL_SCANCODE_5, 0x7C},         PositionScan{SDL_SCANCODE_6, 0x7D},
    PositionScan{SDL_SCANCODE_7, 0x7E},         PositionScan{SDL_SCANCODE_8, 0x7F},
    PositionScan{SDL_SCANCODE_9, 0x80},         PositionScan{SDL_SCANCODE_0, 0x81},
    PositionScan{SDL_SCANCODE_MINUS, 0x82},     PositionScan{SDL_SCANCODE_EQUALS, 0x83},
};

// AltGr (reported as KMOD_MODE) types characters and is not Alt.
bool alt_held(std::uint16_t modifiers) { return (modifiers & KMOD_ALT) != 0; }
bool ctrl_held(std::uint16_t modifiers) { return (modifiers & KMOD_CTRL) != 0; }
bool shift_held(std::uint16_t modifiers) { return (modifiers & KMOD_SHIFT) != 0; }

KeyDown gives(const Gives& g) {
    KeyDown down;
    if (g.present) down.key = g.key;
    return down;
}

const Gives& by_modifiers(const NamedKey& k, std::uint16_t modifiers) {
    if (alt_held(modifiers)) return k.alt;
    if (ctrl_held(modifiers)) return k.ctrl;
    if (shift_held(modifiers)) return k.shift;
    return k.plain;
}

// Ctrl with a character key: the control codes of the PC, by the character the
// layout puts on the key.
Gives ctrl_character(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return character(static_cast<std::uint8_t>(key - SDLK_a + 1));
    switch (key) {
        case SDLK_LEFTBRACKET: return character(27);
        case SDLK_BACKSLASH: return character(28);
        case SDLK_RIGHTBRACKET: return character(29);
        case SDLK_6: return character(30);
        case SDLK_MINUS: return character(31);
        case SDLK_SPACE: return character(32);
        // Ctrl+2 types the character 0, which the PC reports as scan code 3.
        case SDLK_2: return scan(0x03);
        default: return nothing;
    }
}

Gives alt_character(const KeyInput& input) {
    if (input.key == SDLK_SPACE) return character(32);
    for (const PositionScan& p : alt_position_scans) {
        if (p.scancode == input.scancode) return scan(p.scan);
    }
    return nothing;
}

bool is_printable(SDL_Keycode key) { return key >= SDLK_SPACE && key <= '~'; }

bool is_keypad_text_key(SDL_Keycode key) {
    return key == SDLK_KP_DIVIDE || key == SDLK_KP_MULTIPLY || key == SDLK_KP_MINUS || key == SDLK_KP_PLUS;
}

}  // namespace

KeyDown translate_key_down(const KeyInput& input) {
    const std::uint16_t m = input.modifiers;
    for (const NamedKey& k : named_keys) {
        if (k.key == input.key) return gives(by_modifiers(k, m));
    }
    for (const KeypadKey& k : keypad_keys) {
        if (k.key != input.key) continue;
        // With Num Lock the keypad types digits, which arrive as text.
        if ((m & KMOD_NUM) != 0 && !ctrl_held(m) && !alt_held(m)) return {std::nullopt, true};
        if (alt_held(m)) return {};
        return gives(ctrl_held(m) ? scan(k.ctrl) : scan(k.plain));
    }
    // Ctrl+Break: the PC reports it as code 0 with scan code 0.
    if (input.key == SDLK_PAUSE || input.scancode == SDL_SCANCODE_PAUSE) {
        return ctrl_held(m) ? gives(scan(0)) : KeyDown{};
    }
    if (is_printable(input.key) || is_keypad_text_key(input.key)) {
        if (alt_held(m)) return gives(is_printable(input.key) ? alt_character(input) : nothing);
        if (ctrl_held(m)) return gives(is_printable(input.key) ? ctrl_character(input.key) : nothing);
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
