// The web back end: the show on a canvas in a browser page. The program runs
// straight through as everywhere else; a wait suspends it (asyncify) and gives
// the browser back until a key comes or the time is up. The page's own code
// is web_library.js and page.js.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/platform.h"

namespace torveld::platform::web {

// Everything the back end keeps: the screen's picture in both blink phases,
// which the page puts on the canvas straight from this memory, and which of
// them the canvas shows.
struct WebState {
    std::vector<std::uint8_t> visible_rgba;
    std::vector<std::uint8_t> hidden_rgba;
    std::uint64_t shown_generation = 0;
    bool have_frame = false;
    bool blinks = false;              // the screen has blinking characters
    bool shown_blink_visible = true;  // the phase on the canvas
    double opened_ms = 0;             // the blink's start
    // A blinking screen whose hidden phase is not drawn yet: it is drawn when
    // the canvas first shows it, so that a screen's first frame waits for
    // nothing it does not show.
    std::optional<Frame> hidden_to_draw;
};

class WebPlatform : public Platform {
public:
    void open() override;
    void present(const Frame& frame) override;
    void pump(KeyQueue& keys, int timeout_ms) override;
    TimeOfDay time_of_day() override;
    // The page is the console: a failure's report and its prompt go to the
    // canvas.
    [[nodiscard]] bool standard_input_is_console() const override { return true; }
    [[nodiscard]] bool standard_output_is_console() const override { return true; }
    void close() override;

    // Beside the interface (platform.h), for the page and the tests that
    // watch it, told by the web program's observer, never by the services:
    // a pause began or ended, the words on the screen, and the last screen
    // before the display is given back. They hold nothing, so they are the
    // page's, not a back end's.
    static void announce_pause(int number, bool waiting);
    // The words on the screen as a wait begins, in lines joined by line
    // feeds: those new since the last wait, and all of the screen's.
    static void announce_text(const std::string& new_lines, const std::string& page_lines);
    static void keep_final_screen();
    // The show ended with this exit status; the page offers to run it again.
    static void announce_end(int status);

private:
    [[nodiscard]] double elapsed_ms() const;
    void show_phase(bool blink_visible, bool whole);
    void show_blink_turn();
    bool take_keys(KeyQueue& keys);
    // One part of a wait (wait_in_parts.h): true when a key ended it.
    bool wait_part(KeyQueue& keys, int wait_ms);

    WebState state_;
};

}  // namespace torveld::platform::web
