// The terminal's size in characters where its size record (TIOCGWINSZ) says
// 0 x 0, as on a serial console or a virtual machine's serial line: asked of
// the terminal itself, else read from COLUMNS and LINES.
//
// The terminal is asked two ways at once: its text area in characters
// (CSI 18 t, answered CSI 8 ; rows ; columns t), and, for a terminal that
// does not know that question, where the cursor lands when sent past the
// far corner (the cursor is saved first and restored after, and its
// cursor-position report CSI row ; column R gives the size).
#pragma once

#include <optional>
#include <string_view>

namespace torveld::platform::terminal {

struct TextSize {
    int columns = 0;
    int rows = 0;
    friend bool operator==(const TextSize&, const TextSize&) = default;
};

// The questions, in the order above.
inline constexpr std::string_view size_questions = "\x1b[18t\x1b" "7\x1b[9999;9999H\x1b[6n\x1b" "8";

// The size an answer tells (a whole control sequence, as the key parser hands
// it out); nothing for any other answer, or a size of 0 or past 9999.
std::optional<TextSize> size_from_answer(std::string_view answer);

// The size COLUMNS and LINES tell (null where unset): both whole numbers
// from 1 to 9999, or nothing.
std::optional<TextSize> size_from_environment(const char* columns, const char* lines);

}  // namespace torveld::platform::terminal
