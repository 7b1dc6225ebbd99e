// The show's pauses as a display observer sees them, and a headless run of
// all the services that logs them, for the tests that follow a page or the
// whole show pause by pause.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/frame.h"
#include "services/display.h"
#include "test_support.h"

namespace torveld::test {

// Every pause with the screen as it stood when the pause began, the last
// screen before the display was given back, and each text told with its time.
class PauseLog : public DisplayObserver {
public:
    struct Pause {
        platform::Frame frame;
        double begin_s = 0;
        double end_s = 0;
        [[nodiscard]] double duration_s() const { return end_s - begin_s; }
    };
    void pause_begins(const platform::Frame& frame, double now_s) override { pauses.push_back({frame, now_s, now_s}); }
    void pause_ends(double now_s) override { pauses.back().end_s = now_s; }
    void final_screen(const platform::Frame& frame) override { last = frame; }
    void text_appears(const ShownText& text, double now_s) override { texts.push_back({text, now_s, pauses.size()}); }

    [[nodiscard]] std::vector<double> durations() const {
        std::vector<double> d;
        for (const Pause& p : pauses) d.push_back(p.duration_s());
        return d;
    }

    struct Text {
        ShownText text;
        double at_s = 0;
        std::size_t pauses_before = 0;  // the pauses begun before it was told
    };

    std::vector<Pause> pauses;
    std::optional<platform::Frame> last;
    std::vector<Text> texts;
};

// A headless run that looks for the image files in directory and logs its
// pauses.
struct PageRun {
    explicit PageRun(const std::filesystem::path& directory) : run({}, ServiceOptions{directory}) {
        run.services.display.set_observer(&log);
    }
    HeadlessRun run;
    PauseLog log;
};

}  // namespace torveld::test
