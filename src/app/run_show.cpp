#include "app/run_show.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <optional>

#include "platform/platform_error.h"
#include "presentation/presentation.h"
#include "services/program_exit.h"
#include "services/recorder.h"

namespace torveld::app {

namespace {

// A recording that stopped part-way is reported once the display is back. A
// show that ran through is then not a success: the pictures asked for are
// missing.
int with_recording_result(int status, const std::optional<Recorder>& recorder) {
    if (!recorder || recorder->error().empty()) return status;
    std::cerr << "torveld: recording into '" << recorder->directory().string()
              << "' stopped: " << recorder->error() << '\n';
    return status == exit_status_orderly ? exit_status_environment : status;
}

}  // namespace

void report_out_of_memory_at_start() {
    std::fputs("Out of memory", stdout);
    std::fflush(stdout);
}

int run_show(platform::Platform& platform, const Options& options, const ServiceOptions& service_options) {
    // Before anything is shown: a directory that cannot be written stops the
    // show from starting.
    std::optional<Recorder> recorder;
    if (options.record_dir) {
        try {
            recorder.emplace(*options.record_dir);
        } catch (const RecordError& e) {
            std::cerr << "torveld: " << e.what() << '\n';
            return exit_status_environment;
        }
    }
    std::unique_ptr<Services> services;
    try {
        services = std::make_unique<Services>(platform, service_options);
    } catch (const std::bad_alloc&) {
        // Before the first page, the display untouched. A failure to start
        // is not a success: status 255.
        report_out_of_memory_at_start();
        return exit_status_failure;
    }
    if (recorder) services->display.set_observer(&*recorder);
    try {
        platform.open();
    } catch (const platform::PlatformError& e) {
        platform.close();
        std::cerr << "torveld: " << e.what() << '\n';
        return exit_status_environment;
    } catch (const std::bad_alloc&) {
        // Still before the first page: the display is given back untouched.
        platform.close();
        report_out_of_memory_at_start();
        return exit_status_failure;
    }
    try {
        run_presentation(*services);
    } catch (const ProgramExit& end) {
        return with_recording_result(end.status, recorder);
    } catch (const platform::StopRequested&) {
        // The user closed the display: given back at once, the rest unshown.
        platform.close();
        // Closed while a failure's report waited for its key, the program
        // still ends as a failure.
        return services->termination.current_error_code() != 0 ? exit_status_failure : exit_status_stopped;
    }
}

}  // namespace torveld::app
