// torveld: the shareware notice and advertisement show.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/run_observed_show.h"
#include "app/run_show.h"
#include "host/memory_reserve.h"
#include "host/program_paths.h"
#include "host/standard_descriptors.h"
#include "host/write_all.h"
#include "pc/charset/printable_text.h"
#include "backends/headless/headless_platform.h"
#include "platform/platform_error.h"
#include "backends/terminal/terminal_platform.h"
#include "backends/window/display_server.h"
#include "backends/window/module_loader.h"
#include "services/exit_status.h"

namespace {

std::unique_ptr<torveld::platform::Platform> make_terminal(const torveld::app::Options& options,
                                                           std::string no_window_reason = {}) {
    torveld::platform::TerminalOptions terminal;
    terminal.no_window_reason = std::move(no_window_reason);
    terminal.graphics = options.graphics;
    terminal.warn = [](const std::string& warning) {
        torveld::host::write_all(torveld::host::standard_error_fd, "torveld: " + warning + "\n");
    };
    return std::make_unique<torveld::platform::TerminalPlatform>(terminal);
}

std::unique_ptr<torveld::platform::Platform> make_window(const torveld::app::Options& options) {
    return torveld::platform::load_window_platform({options.keep_aspect, options.scale});
}

// The window where one can be shown, else the terminal: a display server is
// named, answers within the probe's time limit and lets a window be drawn,
// and the window opens. It is opened here, so that one that cannot be had
// after all (the module went away since the probe, the window manager never
// shows it) leaves the show to the terminal; the show's own open() then finds
// it open.
std::unique_ptr<torveld::platform::Platform> make_automatic(const torveld::app::Options& options) {
    using namespace torveld::platform;
    std::string no_window = no_display_server_reason;
    if (display_server_named()) {
        const WindowProbe probe = probe_window();
        no_window = probe.reason;
        if (probe.works) {
            try {
                std::unique_ptr<Platform> window = make_window(options);
                window->open();
                return window;
            } catch (const PlatformError& e) {
                // Given back by open() itself: the terminal.
                no_window = e.what();
            }
        }
    }
    return make_terminal(options, std::move(no_window));
}

std::unique_ptr<torveld::platform::Platform> make_platform(const torveld::app::Options& options) {
    using namespace torveld::platform;
    switch (options.display) {
        case torveld::app::DisplayKind::window: {
            // The server asked first under a time limit, so that one that
            // never answers ends the program with a message rather than
            // hanging it.
            const WindowProbe probe = probe_display_server();
            if (!probe.works) throw PlatformError(probe.reason);
            return make_window(options);
        }
        case torveld::app::DisplayKind::automatic: return make_automatic(options);
        case torveld::app::DisplayKind::terminal: return make_terminal(options);
        case torveld::app::DisplayKind::headless: {
            HeadlessOptions headless;
            headless.keep_last_frame = false;
            return std::make_unique<HeadlessPlatform>(headless);
        }
    }
    return nullptr;
}

// Writes text to standard output and closes it, checking both: a help or a
// version that cannot be written (a full disk, a closed standard output) is
// a failure with a message, not a silent success.
int print_and_close(std::string_view text, bool standard_output_was_closed) {
    int error = standard_output_was_closed ? EBADF : 0;
    if (error == 0 && !torveld::host::write_all(torveld::host::standard_output_fd, text)) error = errno;
    // A file system may tell of a failed write only when the file is closed.
    if (error == 0 && ::close(torveld::host::standard_output_fd) != 0) error = errno;
    if (error == 0) return torveld::exit_status_orderly;
    std::fprintf(stderr, "torveld: cannot write to standard output: %s\n", std::strerror(error));
    return torveld::exit_status_internal;
}

int run_program(int argc, char** argv, const torveld::host::StandardDescriptors& standard) {
    using namespace torveld::app;
    const bool output_closed = standard.were_closed[1];
    const ParseResult parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "torveld: " << parsed.error << " (try 'torveld --help')\n";
        return torveld::exit_status_usage;
    }
    if (parsed.options.help) return print_and_close(usage_text(), output_closed);
    if (parsed.options.version) return print_and_close("torveld " TORVELD_VERSION "\n", output_closed);
    try {
        // A standard output that was closed takes no report: its writes fail
        // as they would have, and the user is told on standard error.
        torveld::ServiceOptions services;
        if (output_closed) services.output_fd = -1;
        // The screenshot files are looked for in the current folder, then
        // among the program's own installed files.
        services.data_directory = torveld::host::data_directory();
        // The display is opened only once the recording's folder is found fit.
        return run_show([&parsed] { return make_platform(parsed.options); }, parsed.options, services);
    } catch (const torveld::platform::PlatformError& e) {
        std::cerr << "torveld: " << torveld::charset::printable_text(e.what()) << '\n';
        return torveld::exit_status_environment;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace torveld::app;
    // First of all, for the whole run: a reader of standard output that goes
    // away (a closed pipe) makes a write fail with EPIPE, which every writer
    // handles as the write error it is, instead of killing the program before
    // it has finished its files and said what went wrong.
    std::signal(SIGPIPE, SIG_IGN);
    // Before anything opens a file: a closed standard descriptor would be
    // handed to it.
    const torveld::host::StandardDescriptors standard = torveld::host::open_missing_standard_descriptors();
    if (!standard.ok) {
        std::fputs("torveld: cannot open /dev/null in place of a closed standard descriptor\n", stderr);
        return torveld::exit_status_internal;
    }
    // A write past the file-size limit (ulimit -f) fails with EFBIG and is
    // reported like a full disk, instead of killing the program mid-show.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before anything is allocated: memory that runs out is then reported
    // (below, or by the show as error 7) even where the C++ run-time has no
    // memory of its own left to throw with.
    if (!torveld::host::keep_memory_reserve()) {
        report_out_of_memory_at_start();
        return torveld::exit_status_failure;
    }
    try {
        return run_program(argc, argv, standard);
    } catch (const std::bad_alloc&) {
        // Memory ran out before the show began (during it, the show reports
        // it as error 7): the start-up report, the display untouched.
        report_out_of_memory_at_start();
        return torveld::exit_status_failure;
    } catch (const std::exception& e) {
        std::cerr << "torveld: internal error: " << torveld::charset::printable_text(e.what()) << '\n';
        return torveld::exit_status_internal;
    }
}
