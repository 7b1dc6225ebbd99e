// Sends the screen to the display back end when it changed, and tells an
// observer (the recorder, the web page) when a pause begins and ends, what
// the screen holds as text as each wait begins, and when the screen is about
// to be given back.
#pragma once

#include <cstdint>

#include "platform/frame.h"
#include "platform/platform.h"
#include "services/screen.h"
#include "services/text_record.h"

namespace torveld {

class DisplayObserver {
public:
    virtual ~DisplayObserver() = default;
    // now_s: the time of day in seconds, exact to the hundredth.
    virtual void pause_begins(const platform::Frame& frame, double now_s) = 0;
    virtual void pause_ends(double now_s) = 0;
    // The last screen before the display is given back.
    virtual void final_screen(const platform::Frame& frame) = 0;
    // The text on the screen as a wait begins: told right before each pause
    // begins (with the pause's time), as the prompt after a failure waits for
    // its key, and right before the final screen.
    virtual void text_appears(const ShownText& /*text*/, double /*now_s*/) {}
};

class Display {
public:
    Display(platform::Platform& platform, Screen& screen);

    // Presents the screen if it changed since it was last presented.
    void refresh();

    void pause_begins();
    void pause_ends();
    // The failure's prompt is on the screen and waits for its key.
    void prompt_begins();
    void final_screen();

    void set_observer(DisplayObserver* observer) { observer_ = observer; }

private:
    [[nodiscard]] double now_seconds() const;

    platform::Platform& platform_;
    Screen& screen_;
    DisplayObserver* observer_ = nullptr;
    std::uint64_t presented_generation_ = 0;
    bool presented_once_ = false;
};

}  // namespace torveld
