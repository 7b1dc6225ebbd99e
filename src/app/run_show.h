// Runs the show as the command line asks: on a back end, recorded with
// --record, and gives its exit status.
#pragma once

#include "app/options.h"
#include "platform/platform.h"
#include "services/services.h"

namespace torveld::app {

// Runs the show for the command line: with --record, the recorder is the observer,
// and a recording that cannot be written makes the status
// exit_status_environment. Not in the web build, which writes no PNG files.
int run_show(platform::Platform& platform, const Options& options, const ServiceOptions& services = {});

}  // namespace torveld::app
