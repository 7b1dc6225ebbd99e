// Outside text (a command-line argument, an environment value) made safe to
// show on a terminal: nothing of it can reach the terminal as a control
// sequence.
#pragma once

#include <string>
#include <string_view>

namespace torveld::charset {

// The bytes as they may be shown: printable ASCII and well-formed printable
// UTF-8 characters (U+00A0 and up) pass as they are; every other byte (C0 and
// C1 controls, DEL, malformed UTF-8) is written as a backslash and three octal
// digits, and a backslash itself is doubled, so an escape stays readable as one.
std::string printable_text(std::string_view bytes);

}  // namespace torveld::charset
