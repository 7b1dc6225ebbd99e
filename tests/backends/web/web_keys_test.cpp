// The web page's keys as PC key presses, without a browser: how
// KeyboardEvent's code, key and modifiers reach the PC keyboard (whose own
// table is tested in pc_keys_test.cpp).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/web/web_keys.h"

namespace torveld::platform::web {
namespace {

constexpr int none = 0;
constexpr int shift = modifier_shift;
constexpr int ctrl = modifier_ctrl;
constexpr int alt = modifier_alt;

struct WebKeyCase {
    std::string code;
    std::string key;
    int modifiers;
    std::optional<KeyPress> press;
};

KeyPress character(std::uint8_t code) { return {code, 0}; }
KeyPress scan(std::uint8_t scan_code) { return {0, scan_code}; }

TEST(WebKeys, KeyEventsGiveThePcKeyPresses) {
    const std::vector<WebKeyCase> cases{
        // Typed characters, by the layout.
        {"KeyA", "a", none, character('a')},
        {"KeyA", "A", shift, character('A')},
        {"Space", " ", none, character(' ')},
        {"Digit7", "7", none, character('7')},
        {"Numpad8", "8", none, character('8')},
        {"Semicolon", "\xC3\xA9", none, character(0x82)},  // é on a French layout
        {"KeyE", "\xE2\x82\xAC", none, character('?')},     // the euro sign has no code
        // Named keys.
        {"Enter", "Enter", none, character(13)},
        {"NumpadEnter", "Enter", none, character(13)},
        {"Enter", "Enter", ctrl, character(10)},
        {"Escape", "Escape", none, character(27)},
        {"Backspace", "Backspace", none, character(8)},
        {"Tab", "Tab", shift, scan(0x0F)},
        {"F1", "F1", none, scan(0x3B)},
        {"F10", "F10", alt, scan(0x71)},
        {"ArrowUp", "ArrowUp", none, scan(0x48)},
        {"Numpad8", "ArrowUp", none, scan(0x48)},  // the keypad without Num Lock
        {"Numpad5", "Clear", none, scan(0x4C)},
        {"Delete", "Delete", none, scan(0x53)},
        // Ctrl and Alt with character keys.
        {"KeyC", "c", ctrl, character(3)},
        {"KeyZ", "Z", ctrl | shift, character(26)},
        {"KeyY", "z", ctrl, character(26)},  // Ctrl+Z on a German layout
        {"Minus", "_", ctrl | shift, character(31)},  // the shifted character has no Ctrl code: the key's place
        {"KeyA", "a", alt, scan(0x1E)},
        {"KeyQ", "a", alt, scan(0x10)},  // Alt on the key at Q's place, French layout
        {"Digit1", "1", alt, scan(0x78)},
        // Keys that give nothing on the PC.
        {"ShiftLeft", "Shift", shift, std::nullopt},
        {"ControlLeft", "Control", ctrl, std::nullopt},
        {"BracketLeft", "Dead", none, std::nullopt},
        {"Pause", "Pause", none, std::nullopt},
        {"KeyA", "", none, std::nullopt},
        {"KeyA", "ab", none, std::nullopt},
        {"KeyA", "\xC3", none, std::nullopt},  // cut-off UTF-8
    };
    for (const WebKeyCase& c : cases) {
        EXPECT_EQ(translate_web_key(c.code, c.key, c.modifiers), c.press)
            << c.code << " / " << c.key << " / modifiers " << c.modifiers;
    }
}

}  // namespace
}  // namespace torveld::platform::web
