#include "presentation/presentation.h"

namespace torveld {

void run_presentation(Services& sv) {
    show_notice_page(sv);
    pause_seconds(sv, 99);
    draw_map_picture(sv);
    show_map_comments(sv);
    show_screenshot_page(sv);
    sv.termination.end_program();
}

}  // namespace torveld
