#include "app/run_show.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>

#include "platform/platform_error.h"
#include "presentation/presentation.h"
#include "services/program_exit.h"

namespace torveld::app {

int run_observed_show(platform::Platform& platform, const ServiceOptions& service_options, DisplayObserver* observer) {
    std::unique_ptr<Services> services;
    try {
        services = std::make_unique<Services>(platform, service_options);
    } catch (const std::bad_alloc&) {
        // Before the first page: written as it stands, no line break, the
        // display untouched. A failure to start is not a success: status 255.
        std::fputs("Out of memory", stdout);
        std::fflush(stdout);
        return exit_status_failure;
    }
    if (observer != nullptr) services->display.set_observer(observer);
    try {
        platform.open();
    } catch (const platform::PlatformError& e) {
        platform.close();
        std::cerr << "torveld: " << e.what() << '\n';
        return exit_status_environment;
    }
    try {
        run_presentation(*services);
    } catch (const ProgramExit& end) {
        return end.status;
    } catch (const platform::StopRequested&) {
        // The user closed the display: given back at once, the rest unshown.
        platform.close();
        // Closed while a failure's report waited for its key, the program
        // still ends as a failure.
        return services->termination.current_error_code() != 0 ? exit_status_failure : exit_status_stopped;
    }
    // run_presentation ends through end_program, which always throws.
    return exit_status_internal;
}

}  // namespace torveld::app
