// The whole show run on the headless back end with --record into a fresh
// directory, for the tests that read the recording back.
#pragma once

#include <string>
#include <vector>

#include "app/run_show.h"
#include "backends/headless/headless_platform.h"
#include "temp_dir.h"

namespace torveld::test {

// The lengths of every pause of the whole show, in order, as the timeline
// writes them.
inline const std::vector<std::string> show_durations{"99", "1", "1",   "1",   "1", "1", "3",
                                                     "1",  "0.5", "0.5", "1", "1", "1", "3"};

struct RecordedShow {
    explicit RecordedShow(platform::HeadlessOptions headless = {}, bool keep_aspect = true) {
        platform::HeadlessPlatform platform(headless);
        app::Options options;
        options.display = app::DisplayKind::headless;
        options.keep_aspect = keep_aspect;
        options.record_dir = dir.path().string();
        status = app::run_show(platform, options, ServiceOptions{TORVELD_SCREENSHOT_DIR});
    }
    TempDir dir;
    int status = -1;
};

}  // namespace torveld::test
