// The PC keyboard, once for every back end: the keys that type no character
// of their own (or whose code changes with the modifiers), the modifiers, and
// what the PC reports for each combination as a platform::KeyPress (code, scan code).
// A back end only maps its host's key names onto this vocabulary.
//
// The PC's rules: where several modifiers are held, Alt counts before Ctrl
// before Shift; Shift on a cursor or editing key gives the plain key; Ctrl
// with a letter gives its control code; Alt with a character key gives code 0
// and the scan code of the key's place; Ctrl+Break gives code 0, scan code 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/key_queue.h"

namespace torveld::keys {

enum class PcKey : std::uint8_t {
    enter,
    keypad_enter,
    escape,
    backspace,
    tab,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    keypad_centre,  // keypad 5 without Num Lock
    pause_break,    // Pause, Break with Ctrl
};

inline constexpr int pc_key_count = static_cast<int>(PcKey::pause_break) + 1;

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// What a named key gives with the modifiers held; nothing where the PC gives
// no key (Pause without Ctrl, Alt with the keypad's centre).
std::optional<platform::KeyPress> named_key_press(PcKey key, Modifiers held);

// Ctrl with a character key, named by the character its layout puts on the
// key unshifted: a-z give 1-26, [ \ ] 6 - give 27-31, space 32, and 2 (the
// character 0) code 0, scan code 3; any other key gives nothing.
std::optional<platform::KeyPress> ctrl_character_press(char key);

// Alt with a character key, named by the character of the US layout at the
// key's place (letters of either case): code 0 and the scan code of that
// place (Alt+A 0x1E, the digit row 0x78 to 0x83); Alt+Space is the space
// character. Any other character gives nothing.
std::optional<platform::KeyPress> alt_character_press(char key);

// A named key's name, as a web browser's KeyboardEvent.key names it ("Enter",
// "Escape", "Backspace", "Tab", "F1" to "F12", "ArrowUp", "ArrowDown",
// "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown", "Insert",
// "Delete", "Pause"); the keypad's keys, which share their names with the
// main block's, are "NumpadEnter" and "Numpad5" as KeyboardEvent.code names them.
std::string_view pc_key_name(PcKey key);

// The named key of a name as pc_key_name gives it; nothing for any other.
std::optional<PcKey> pc_key_named(std::string_view name);

}  // namespace torveld::keys
