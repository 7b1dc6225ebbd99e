// How the window's keyboard becomes PC key presses: a pure unit, from SDL's key
// codes, scan codes and modifiers to the queue entries the show polls, with no
// window needed.
//
// A key that types a character arrives from SDL twice: first as a key-down
// event, then as text. Printable characters are taken from the text (so the
// keyboard layout and dead keys work); the key-down event gives everything
// else: Enter, Escape, Backspace, Tab, the Ctrl and Alt combinations, and the
// keys that produce no character, which give code 0 and the PC scan code.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "platform/key_queue.h"

namespace torveld::platform::window {

struct KeyInput {
    SDL_Keycode key = SDLK_UNKNOWN;            // the key as the layout names it
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;  // where the key sits on the keyboard
    std::uint16_t modifiers = KMOD_NONE;       // SDL_Keymod bits
};

struct KeyDown {
    // The key press this event gives, if any.
    std::optional<KeyPress> key;
    // Whether the text event that follows this one is the key's character and
    // is to be taken. When false, a text event right after it is dropped, so a
    // combination such as Alt+A is one key press, not two.
    bool text_follows = false;
};

KeyDown translate_key_down(const KeyInput& input);

// The keys that belong to the window itself and never reach the show.
enum class WindowKey { none, toggle_full_screen, save_screen };

// Alt+Enter toggles full screen; Ctrl+F5 saves the screen as a PNG file.
WindowKey window_key(const KeyInput& input);

}  // namespace torveld::platform::window
