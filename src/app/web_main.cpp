// torveld in a web page: the same show on the page's canvas. The page calls
// torveld_run again for its "Run again" button.
#include <emscripten.h>

#include <exception>
#include <iostream>

#include "app/options.h"
#include "app/run_observed_show.h"
#include "platform/web/web_platform.h"

namespace {

using torveld::platform::web::WebPlatform;

// Tells the page where the show is, so that a watcher can follow it.
class PauseAnnouncer : public torveld::DisplayObserver {
public:
    void pause_begins(const torveld::platform::Frame& /*frame*/, double /*now_s*/) override {
        WebPlatform::announce_pause(++pauses_, true);
    }
    void pause_ends(double /*now_s*/) override { WebPlatform::announce_pause(pauses_, false); }
    void final_screen(const torveld::platform::Frame& /*frame*/) override { WebPlatform::keep_final_screen(); }

private:
    int pauses_ = 0;
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void torveld_run() {
    int status = torveld::exit_status_internal;
    try {
        WebPlatform platform;
        PauseAnnouncer announcer;
        // The site's data holds the screenshot files in the file system's
        // root, the program's current folder.
        status = torveld::app::run_observed_show(platform, torveld::ServiceOptions{}, &announcer);
    } catch (const std::exception& e) {
        std::cerr << "torveld: internal error: " << e.what() << '\n';
    }
    WebPlatform::announce_end(status);
}

int main() {
    torveld_run();
    return 0;
}
