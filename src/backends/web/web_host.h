// The page's side of the web back end: functions of web_library.js that the
// back end calls. Only web_platform.cpp includes this.
#pragma once

#include <cstdint>

extern "C" {

// Makes the canvas ready and gives it the keyboard focus.
void torveld_host_open();

// Gives the page a new screen's size, and the rectangle in which its blink
// phases differ (width 0 when nothing blinks); the canvas takes that size and
// the page scales it.
void torveld_host_set_screen(int width_px, int height_px, int blink_x_px, int blink_y_px, int blink_width_px,
                             int blink_height_px);

// Puts the screen on the canvas in one blink phase, from width_px x
// height_px RGBA pixels (row by row) that the page reads where they are and
// does not keep: all of it (whole = 1), or only the rectangle that blinks,
// for a blink turn.
void torveld_host_show(const std::uint8_t* rgba, int whole);

// Waits until a key comes, the page changes size, or timeout_ms milliseconds
// pass (timeout_ms < 0: no limit); returns at once when a key is already
// waiting. Suspends the program (asyncify) while the browser runs. Returns
// what ended the wait (woke_by_*, below).
int torveld_host_wait(int timeout_ms);

// The room the page has for the picture, in device pixels, and the picture's
// native size (the canvas's).
int torveld_host_room_width_px();
int torveld_host_room_height_px();
int torveld_host_picture_width_px();
int torveld_host_picture_height_px();

// Shows the canvas at this size in device pixels, centred on the page.
void torveld_host_place(int width_px, int height_px);

// Takes the oldest waiting key event: its KeyboardEvent.code and .key as
// NUL-terminated UTF-8 (cut to the buffers' sizes) and its modifiers
// (web_keys.h). Returns -1 when no key event is waiting.
int torveld_host_take_key(char* code, int code_size, char* key, int key_size);

// Tells the page (and a test that watches it) that pause `number` began
// (waiting = 1) or ended (waiting = 0).
void torveld_host_pause(int number, int waiting);

// The show's words as a wait begins, in UTF-8 lines joined by line feeds:
// those new on the screen, for the live region, and every line of the screen
// as it stands, for the text of the page.
void torveld_host_text(const char* new_lines_utf8, const char* page_lines_utf8);

// Keeps a copy of the canvas as it is now: the last screen before the display
// is given back.
void torveld_host_final_screen();

// The show ended with this exit status: the page offers to run it again.
void torveld_host_ended(int status);

// Called by the page (and by the back end): places the picture in the page's
// room, as large as the room holds at 4:3. Safe to call at any time but
// during a wait, when the page wakes the back end to call it instead.
void torveld_fit_picture();
}

// What ended a wait of torveld_host_wait; page.js uses the same numbers.
inline constexpr int woke_by_timer = 0;
inline constexpr int woke_by_key = 1;
inline constexpr int woke_by_resize = 2;
