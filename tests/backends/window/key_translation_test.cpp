// The window's keys as PC key presses, without a window: how SDL's key names,
// places and modifiers reach the PC keyboard (whose own table is tested in
// pc_keys_test.cpp).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/window/key_translation.h"

namespace torveld::platform::window {
namespace {

// SDL's modifiers are single bits, so cases can join them with |. The left-hand keys serve as the
// usual ones.
constexpr std::uint16_t none = KMOD_NONE;
constexpr std::uint16_t shift = KMOD_LSHIFT;
constexpr std::uint16_t ctrl = KMOD_LCTRL;
// A different bit from the left Ctrl: a translation that looked at KMOD_LCTRL alone would pass the
// other Ctrl cases and fail "right Ctrl+C".
constexpr std::uint16_t right_ctrl = KMOD_RCTRL;
constexpr std::uint16_t alt = KMOD_LALT;
// This bit decides what the keypad is: with it, keypad 8 waits for its text; without it, the same
// key is the Up arrow, scan code 0x48.
constexpr std::uint16_t num_lock = KMOD_NUM;
// Not one of the Alt bits, so AltGr+q must still type a character, where Alt+Q gives a scan code.
constexpr std::uint16_t alt_gr = KMOD_MODE;

// One key-down event and what it must give. There are three outcomes: a press at once, no press
// but a text event to wait for, or nothing at all. No case has both a press and `text_follows`,
// since the key would then count twice.
struct KeyCase {
    std::string name;
    KeyInput input;
    std::optional<KeyPress> key;
    bool text_follows;
};

// A press holds a character code and a scan code, and these two helpers fill one and leave the
// other 0.
KeyPress character(std::uint8_t code) { return {code, 0}; }
// With scan code 0 this is {0, 0}, which is still a press (Ctrl+Break) and differs from the empty
// optional that Pause alone gives.
KeyPress scan(std::uint8_t scan_code) { return {0, scan_code}; }

TEST(KeyTranslation, KeyDownEventsGiveThePcKeyPresses) {
    // Each input is SDL's key by the layout, then the key's place on the keyboard, then the
    // modifiers. Ctrl goes by the layout's letter, Alt by the place. On a German layout the key at
    // Y's place is z, so with Ctrl it gives 26, the 26th letter; on a French layout the key at Q's
    // place is a, and with Alt it gives 0x10, Q's scan code, not the 0x1E of A.
    const std::vector<KeyCase> cases{
        // Characters come from the text event that follows.
        {"a", {SDLK_a, SDL_SCANCODE_A, none}, std::nullopt, true},
        {"Shift+a", {SDLK_a, SDL_SCANCODE_A, shift}, std::nullopt, true},
        {"space", {SDLK_SPACE, SDL_SCANCODE_SPACE, none}, std::nullopt, true},
        {"7", {SDLK_7, SDL_SCANCODE_7, none}, std::nullopt, true},
        {"AltGr+q types a character", {SDLK_q, SDL_SCANCODE_Q, alt_gr}, std::nullopt, true},
        {"keypad 8 with Num Lock", {SDLK_KP_8, SDL_SCANCODE_KP_8, num_lock}, std::nullopt, true},
        {"keypad plus", {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, none}, std::nullopt, true},
        // Keys that give a character code of their own.
        {"Enter", {SDLK_RETURN, SDL_SCANCODE_RETURN, none}, character(13), false},
        {"keypad Enter", {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, none}, character(13), false},
        {"Ctrl+Enter", {SDLK_RETURN, SDL_SCANCODE_RETURN, ctrl}, character(10), false},
        {"Escape", {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, none}, character(27), false},
        {"Backspace", {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, none}, character(8), false},
        {"Ctrl+Backspace", {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, ctrl}, character(127), false},
        {"Tab", {SDLK_TAB, SDL_SCANCODE_TAB, none}, character(9), false},
        {"Shift+Tab", {SDLK_TAB, SDL_SCANCODE_TAB, shift}, scan(0x0F), false},
        // Ctrl with a character key: the control codes, by the layout's letter.
        {"Ctrl+A", {SDLK_a, SDL_SCANCODE_A, ctrl}, character(1), false},
        {"Ctrl+C", {SDLK_c, SDL_SCANCODE_C, ctrl}, character(3), false},
        {"right Ctrl+C", {SDLK_c, SDL_SCANCODE_C, right_ctrl}, character(3), false},
        {"Ctrl+Shift+Z", {SDLK_z, SDL_SCANCODE_Z, ctrl | shift}, character(26), false},
        {"Ctrl+Z on a German layout", {SDLK_z, SDL_SCANCODE_Y, ctrl}, character(26), false},
        // Alt with a character key: code 0 and the scan code of the key's place.
        {"Alt+A", {SDLK_a, SDL_SCANCODE_A, alt}, scan(0x1E), false},
        {"Alt+Q on a French layout (key A)", {SDLK_a, SDL_SCANCODE_Q, alt}, scan(0x10), false},
        {"Alt+Space", {SDLK_SPACE, SDL_SCANCODE_SPACE, alt}, character(32), false},
        // Function keys and their Shift, Ctrl and Alt variants.
        {"F1", {SDLK_F1, SDL_SCANCODE_F1, none}, scan(0x3B), false},
        {"F10", {SDLK_F10, SDL_SCANCODE_F10, none}, scan(0x44), false},
        {"F11", {SDLK_F11, SDL_SCANCODE_F11, none}, scan(0x85), false},
        {"F12", {SDLK_F12, SDL_SCANCODE_F12, none}, scan(0x86), false},
        {"Shift+F1", {SDLK_F1, SDL_SCANCODE_F1, shift}, scan(0x54), false},
        {"Ctrl+F1", {SDLK_F1, SDL_SCANCODE_F1, ctrl}, scan(0x5E), false},
        {"Alt+F1", {SDLK_F1, SDL_SCANCODE_F1, alt}, scan(0x68), false},
        // The cursor block.
        {"Up", {SDLK_UP, SDL_SCANCODE_UP, none}, scan(0x48), false},
        {"Down", {SDLK_DOWN, SDL_SCANCODE_DOWN, none}, scan(0x50), false},
        {"Left", {SDLK_LEFT, SDL_SCANCODE_LEFT, none}, scan(0x4B), false},
        {"Right", {SDLK_RIGHT, SDL_SCANCODE_RIGHT, none}, scan(0x4D), false},
        {"Home", {SDLK_HOME, SDL_SCANCODE_HOME, none}, scan(0x47), false},
        {"End", {SDLK_END, SDL_SCANCODE_END, none}, scan(0x4F), false},
        {"Page Up", {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, none}, scan(0x49), false},
        {"Page Down", {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, none}, scan(0x51), false},
        {"Insert", {SDLK_INSERT, SDL_SCANCODE_INSERT, none}, scan(0x52), false},
        {"Delete", {SDLK_DELETE, SDL_SCANCODE_DELETE, none}, scan(0x53), false},
        {"Shift+Up is Up", {SDLK_UP, SDL_SCANCODE_UP, shift}, scan(0x48), false},
        {"Ctrl+Left", {SDLK_LEFT, SDL_SCANCODE_LEFT, ctrl}, scan(0x73), false},
        {"Alt+Delete", {SDLK_DELETE, SDL_SCANCODE_DELETE, alt}, scan(0xA3), false},
        // The keypad without Num Lock is the cursor block.
        {"keypad 8", {SDLK_KP_8, SDL_SCANCODE_KP_8, none}, scan(0x48), false},
        {"keypad 5", {SDLK_KP_5, SDL_SCANCODE_KP_5, none}, scan(0x4C), false},
        {"keypad period", {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, none}, scan(0x53), false},
        {"Ctrl+keypad 4", {SDLK_KP_4, SDL_SCANCODE_KP_4, ctrl}, scan(0x73), false},
        {"Alt+keypad 4", {SDLK_KP_4, SDL_SCANCODE_KP_4, alt}, std::nullopt, false},
        // Ctrl+Break is code 0 with scan code 0; Pause alone gives no key.
        {"Ctrl+Pause", {SDLK_PAUSE, SDL_SCANCODE_PAUSE, ctrl}, scan(0), false},
        {"Pause", {SDLK_PAUSE, SDL_SCANCODE_PAUSE, none}, std::nullopt, false},
        // Keys with no code of their own.
        {"Shift alone", {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, shift}, std::nullopt, false},
        {"Caps Lock", {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, none}, std::nullopt, false},
        {"Print Screen", {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, none}, std::nullopt, false},
    };
    // The checks are EXPECT, not ASSERT, so one wrong key doesn't hide the ones after it, and the
    // case's name in the message tells which row failed.
    for (const KeyCase& c : cases) {
        const KeyDown down = translate_key_down(c.input);
        EXPECT_EQ(down.key, c.key) << c.name;
        // Checked apart from the key: Pause and a plain letter both give no press, and only this
        // flag tells that a character is still to come for the letter.
        EXPECT_EQ(down.text_follows, c.text_follows) << c.name;
    }
}

// The keys the window keeps for itself, asked through window_key with the same KeyInput that
// translate_key_down takes. WindowKey::none means the press is not one of them.
TEST(KeyTranslation, AltEnterAndCtrlF5BelongToTheWindow) {
    struct WindowKeyCase {
        std::string name;
        KeyInput input;
        WindowKey expected;
    };
    // Extra modifiers are not all treated alike: Shift added to Ctrl+F5 still saves the screen,
    // but Ctrl added to Alt+Enter stops it from switching full screen. The last three cases hold
    // the key and the modifier of Ctrl+F5 apart, so that neither is enough without the other.
    const std::vector<WindowKeyCase> cases{
        {"Alt+Enter", {SDLK_RETURN, SDL_SCANCODE_RETURN, alt}, WindowKey::toggle_full_screen},
        {"right Alt+keypad Enter", {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT}, WindowKey::toggle_full_screen},
        {"Ctrl+F5", {SDLK_F5, SDL_SCANCODE_F5, ctrl}, WindowKey::save_screen},
        {"Ctrl+Shift+F5", {SDLK_F5, SDL_SCANCODE_F5, ctrl | shift}, WindowKey::save_screen},
        {"Enter", {SDLK_RETURN, SDL_SCANCODE_RETURN, none}, WindowKey::none},
        {"Ctrl+Alt+Enter", {SDLK_RETURN, SDL_SCANCODE_RETURN, ctrl | alt}, WindowKey::none},
        {"F5", {SDLK_F5, SDL_SCANCODE_F5, none}, WindowKey::none},
        {"Alt+F5", {SDLK_F5, SDL_SCANCODE_F5, alt}, WindowKey::none},
        {"Ctrl+F6", {SDLK_F6, SDL_SCANCODE_F6, ctrl}, WindowKey::none},
    };
    for (const WindowKeyCase& c : cases) EXPECT_EQ(window_key(c.input), c.expected) << c.name;
}

}  // namespace
}  // namespace torveld::platform::window
