// A browser's key event as a PC key press: from KeyboardEvent.code (where the
// key sits), .key (what it types or its name) and the modifiers, with no page
// needed. The browser's names are mapped onto the PC key vocabulary
// (pc/keys); typed characters become codes by the one rule of
// pc/charset/cp437.h.
#pragma once

#include <optional>
#include <string_view>

#include "platform/key_queue.h"

namespace torveld::platform::web {

// The modifier bits the page sends with each key event.
inline constexpr int modifier_shift = 1;
inline constexpr int modifier_ctrl = 2;
inline constexpr int modifier_alt = 4;

// The key press an event gives; nothing for a key that gives none on the PC
// (a modifier alone, a dead key, Pause without Ctrl).
std::optional<KeyPress> translate_web_key(std::string_view code, std::string_view key, int modifiers);

}  // namespace torveld::platform::web
