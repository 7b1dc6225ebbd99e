// Runs the show on a back end and gives its exit status.
#pragma once

#include "app/options.h"
#include "platform/platform.h"
#include "services/services.h"

namespace torveld::app {

// Opens the back end, runs the whole show and returns the exit status: 0 after
// the orderly end, 255 after a failure, exit_status_environment when the back
// end cannot start.
// The start-up failure when memory runs out before the first page: "Out of
// memory" on standard output as it stands, with no line break; the caller
// ends with status 255.
void report_out_of_memory_at_start();

int run_show(platform::Platform& platform, const Options& options, const ServiceOptions& services = {});

}  // namespace torveld::app
