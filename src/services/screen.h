// Screen modes and text output: the operations the pages use to select a mode,
// set colours, clear, place the text cursor and print. Owns the ScreenState.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/call_site.h"
#include "services/failure.h"
#include "services/screen_state.h"
#include "services/text_record.h"

namespace torveld {

class Screen {
public:
    explicit Screen(Failure& failure);

    // Selects mode 0, 9 or 12. Selecting the current mode changes nothing;
    // any other mode clears the screen and resets colours, cursor, palette and
    // drawing state. A mode the display cannot show is error 5. Memory that
    // runs out for the new mode's screen throws std::bad_alloc and leaves the
    // screen as it was: its mode, contents, colours and cursor.
    void set_screen_mode(int mode, CallSite site = CallSite::current());

    // Text mode: foreground 0-31 and background 0-15, either may be left out.
    // Graphics modes: the foreground 0-15 alone.
    void set_color(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                   CallSite site = CallSite::current());

    // Blanks every cell (text mode) or pixel (graphics modes) and puts the
    // cursor at row 1, column 1.
    void clear_screen(CallSite site = CallSite::current());

    // Moves the text cursor; rows 1 to R and columns 1 to W.
    void locate(int row, int column, CallSite site = CallSite::current());

    // Prints the bytes at the cursor, with a line end after them when asked.
    void print_text(std::string_view text, bool line_end, CallSite site = CallSite::current());

    // A string of count bytes, each (code mod 256). A negative count is error 5.
    std::string repeat_char(int count, int code, CallSite site = CallSite::current());

    // The one-byte string of a code 0-255; another code is error 5.
    std::string char_text(int code, CallSite site = CallSite::current());

    // Writes console output: like print_text, but carriage return (13) moves
    // to column 1 and line feed (10) makes a line end. Used for the report of a
    // failure and the key prompt when standard output is the console.
    void write_console(std::string_view bytes);

    // The starting display: mode 0, 80 x 25, blank cells in 7 on 0, cursor at
    // 1, 1. Used once at start and when the display is given back. Memory
    // that runs out throws std::bad_alloc and leaves the screen as it was.
    void reset_to_text_mode();

    // What the screen holds as text when a wait begins (text_record.h); from
    // then on only what is printed later is new. Forgetting starts afresh
    // without reading anything, for a run that nobody watches.
    ShownText take_shown_text() { return text_record_.take(state_.contents); }
    void forget_shown_text() { text_record_.forget(); }

    [[nodiscard]] const ScreenState& state() const { return state_; }
    // For the other services that draw into the same screen.
    ScreenState& mutable_state() { return state_; }

private:
    void touch();
    // Clears the screen into the mode info describes, with its defaults.
    void enter_mode(const ScreenModeInfo& info);
    void put_character(std::uint8_t code);
    void put_glyph(int row, int column, std::uint8_t code);
    void line_end();
    void scroll_up();
    void clear_text_rows(int first_row, int last_row);

    Failure& failure_;
    ScreenState state_;
    TextRecord text_record_;
};

}  // namespace torveld
