#include "presentation/presentation.h"

namespace torveld {

void run_presentation(Services& sv) {
    Termination& steps = sv.termination;
    steps.run_step([&] { show_notice_page(sv); });
    steps.run_step([&] { pause_seconds(sv, 99); });
    steps.run_step([&] { draw_map_picture(sv); });
    steps.run_step([&] { show_map_comments(sv); });
    steps.run_step([&] { show_screenshot_page(sv); });
    sv.termination.end_program();
}

}  // namespace torveld
