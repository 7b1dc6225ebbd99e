// Runs the show as the command line asks: on a back end, recorded with
// --record, and gives its exit status.
#pragma once

#include <functional>
#include <memory>

#include "app/options.h"
#include "platform/platform.h"
#include "services/services.h"

namespace torveld::app {

// Runs the show for the command line: with --record, the recorder is the observer,
// and a recording that cannot be written makes the status
// exit_status_environment. Not in the web build, which writes no PNG files.
int run_show(platform::Platform& platform, const Options& options, const ServiceOptions& services = {});

// The same on the back end make_platform gives, made only once the
// recording's folder has passed its checks: a folder that is refused opens
// no display (no window flashes up and goes, no terminal is taken). What
// make_platform throws leaves here as it is.
int run_show(const std::function<std::unique_ptr<platform::Platform>()>& make_platform, const Options& options,
             const ServiceOptions& services = {});

}  // namespace torveld::app
