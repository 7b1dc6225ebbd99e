// Runs the show on a back end, with an observer of its pauses, and gives its
// exit status.
#pragma once

#include "platform/platform.h"
#include "services/display.h"
#include "services/services.h"

namespace torveld::app {

// The start-up failure when memory runs out before the first page: "Out of
// memory" on standard output as it stands, with no line break; the caller
// ends with status 255.
void report_out_of_memory_at_start();

// Opens the back end, runs the whole show and returns the exit status: 0 after
// the orderly end, 255 after a failure, exit_status_environment when the back
// end cannot start or its display goes away during the show (the observer is
// then told that the pause under way ended and of the last screen, as at the
// end). The observer, when given, is told when each pause begins
// and ends and of the last screen. A report shown on the console is written
// to standard error once the display is given back.
int run_observed_show(platform::Platform& platform, const ServiceOptions& services, DisplayObserver* observer);

}  // namespace torveld::app
