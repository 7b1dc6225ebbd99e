// The show: one straight sequence of pages with timed pauses between them.
// Each page is a fixed list of service calls.
#pragma once

#include <string_view>

#include "services/services.h"

namespace torveld {

// Runs the whole show and ends the program through end_program (or
// report_fatal_error); it never returns normally.
[[noreturn]] void run_presentation(Services& sv);

// Waits the duration in seconds, or until a key is pressed; the key that ends
// the pause is taken off the queue.
void pause_seconds(Services& sv, float duration_s);

// Prints the text between double quotes at the row and column, then a line
// break, and pauses.
void print_quoted_comment(Services& sv, int row, int column, std::string_view text, float pause_s);

void show_notice_page(Services& sv);
void draw_map_picture(Services& sv);
void draw_flag_markers(Services& sv);
void show_map_comments(Services& sv);
void show_screenshot_page(Services& sv);

}  // namespace torveld
