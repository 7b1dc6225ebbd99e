#include "app/run_observed_show.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "host/write_all.h"
#include "pc/charset/printable_text.h"
#include "platform/platform_error.h"
#include "presentation/presentation.h"
#include "services/program_exit.h"

namespace torveld::app {

namespace {

// The report that was shown on the console, written to standard error as text
// lines once the display is given back: CR LF becomes LF. It allocates
// nothing, so that it holds when memory has run out.
void print_kept_report(std::string_view report) {
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < report.size(); ++i) {
        if (report[i] != '\r' || report[i + 1] != '\n') continue;
        host::write_all(host::standard_error_fd, report.substr(start, i - start));
        start = i + 1;  // the line feed is kept
    }
    host::write_all(host::standard_error_fd, report.substr(start));
}

// What the user is told about the report once the display is given back:
// the copy of one shown on the console, what the failure was about (the file
// and the folders looked in), and that a report meant for standard output
// could not be written there. The status stays that of the failure, also
// when memory runs out for the words.
void tell_about_report(const Termination& termination) {
    print_kept_report(termination.kept_report());
    try {
        if (!termination.explanation().empty()) {
            host::write_all(host::standard_error_fd,
                            "torveld: " + charset::printable_text(termination.explanation()) + '\n');
        }
    } catch (const std::bad_alloc&) {
        // The report itself has been told.
    }
    if (const int error = termination.report_write_error(); error != 0) {
        host::write_all(host::standard_error_fd,
                        std::string("torveld: the failure report could not be written to standard output: ") +
                            std::strerror(error) + '\n');
    }
}

}  // namespace

void report_out_of_memory_at_start() { host::write_all(host::standard_output_fd, "Out of memory"); }

int run_observed_show(platform::Platform& platform, const ServiceOptions& service_options, DisplayObserver* observer) {
    std::unique_ptr<Services> services;
    try {
        services = std::make_unique<Services>(platform, service_options);
    } catch (const std::bad_alloc&) {
        // Before the first page, the display untouched. A failure to start
        // is not a success: status 255.
        report_out_of_memory_at_start();
        return exit_status_failure;
    }
    if (observer != nullptr) services->display.set_observer(observer);
    try {
        platform.open();
    } catch (const platform::PlatformError& e) {
        platform.close();
        host::write_all(host::standard_error_fd, "torveld: " + charset::printable_text(e.what()) + '\n');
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
        tell_about_report(services->termination);
        return end.status;
    } catch (const platform::DisplayLost& e) {
        // The pause under way ended with the display, and the recording ends
        // there with what it has: the timeline, the last screen, the show so
        // far as an animation.
        services->display.pause_ends();
        platform.close();
        if (observer != nullptr) observer->final_screen(services->screen.state().contents);
        tell_about_report(services->termination);
        host::write_all(host::standard_error_fd, "torveld: " + charset::printable_text(e.what()) + "\n");
        // Lost while a failure's report waited for its key: still a failure.
        return services->termination.current_error_code() != 0 ? exit_status_failure : exit_status_environment;
    } catch (const platform::StopRequested&) {
        // The user closed the display: given back at once, the rest unshown.
        platform.close();
        tell_about_report(services->termination);
        // Closed while a failure's report waited for its key, the program
        // still ends as a failure.
        return services->termination.current_error_code() != 0 ? exit_status_failure : exit_status_stopped;
    }
    // run_presentation ends through end_program, which always throws.
    return exit_status_internal;
}

}  // namespace torveld::app
