// torveld in a web page: the same show on the page's canvas, its words told
// to the page as text. The page calls torveld_run again for its "Run again"
// button. Nothing here or below writes through iostreams, which would more
// than double the size of the page's wasm.
#include <emscripten.h>

#include <exception>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run_observed_show.h"
#include "host/write_all.h"
#include "backends/web/web_platform.h"

namespace {

using torveld::platform::web::WebPlatform;

// The lines' texts, joined by line feeds.
std::string joined(const std::vector<torveld::TextLine>& lines) {
    std::string text;
    for (const torveld::TextLine& line : lines) {
        if (!text.empty()) text += '\n';
        text += line.text;
    }
    return text;
}

// Tells the page where the show is, so that a watcher can follow it, and
// what the screen says, so that a reader can read it.
class PauseAnnouncer : public torveld::DisplayObserver {
public:
    void pause_begins(const torveld::platform::Frame& /*frame*/, double /*now_s*/) override {
        WebPlatform::announce_pause(++pauses_, true);
    }
    void text_appears(const torveld::ShownText& text, double /*now_s*/) override {
        WebPlatform::announce_text(joined(text.new_lines), joined(text.page));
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
        torveld::host::write_all(torveld::host::standard_error_fd,
                                 std::string("torveld: internal error: ") + e.what() + '\n');
    }
    WebPlatform::announce_end(status);
}

int main() {
    torveld_run();
    return 0;
}
