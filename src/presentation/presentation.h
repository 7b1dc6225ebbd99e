// The show: one straight sequence of pages with timed pauses between them.
// Each page is a fixed list of service calls.
#pragma once

#include "services/services.h"

namespace torveld {

// Runs the whole show and ends the program through end_program (or
// report_fatal_error); it never returns normally.
[[noreturn]] void run_presentation(Services& sv);

// Waits the duration in seconds, or until a key is pressed; the key that ends
// the pause is taken off the queue.
void pause_seconds(Services& sv, float duration_s);

void show_notice_page(Services& sv);
void draw_map_picture(Services& sv);
void draw_flag_markers(Services& sv);
void show_map_comments(Services& sv);
void show_screenshot_page(Services& sv);

}  // namespace torveld
