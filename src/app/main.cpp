// torveld: the shareware notice and advertisement show.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run_show.h"
#include "platform/headless/headless_platform.h"
#include "platform/platform_error.h"
#include "platform/terminal/terminal_platform.h"
#include "platform/window_module.h"

namespace {

std::unique_ptr<torveld::platform::Platform> make_window(const torveld::app::Options& options) {
    return torveld::platform::load_window_platform({options.keep_aspect, options.scale});
}

// The window where one can be shown, else the terminal: a display server is
// named, answers within the probe's time limit and lets a window be drawn.
std::unique_ptr<torveld::platform::Platform> make_automatic(const torveld::app::Options& options) {
    using namespace torveld::platform;
    if (display_server_named() && probe_window().works) {
        try {
            return make_window(options);
        } catch (const PlatformError&) {
            // The module went away since the probe: the terminal.
        }
    }
    return std::make_unique<TerminalPlatform>();
}

std::unique_ptr<torveld::platform::Platform> make_platform(const torveld::app::Options& options) {
    using namespace torveld::platform;
    switch (options.display) {
        case torveld::app::DisplayKind::window: {
            // Tried first in a child, so that a server that never answers
            // ends the program with a message rather than hanging it.
            const WindowProbe probe = probe_window();
            if (!probe.works) throw PlatformError(probe.reason);
            return make_window(options);
        }
        case torveld::app::DisplayKind::automatic: return make_automatic(options);
        case torveld::app::DisplayKind::terminal: return std::make_unique<TerminalPlatform>();
        case torveld::app::DisplayKind::headless: return std::make_unique<HeadlessPlatform>();
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace torveld::app;
    const ParseResult parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "torveld: " << parsed.error << " (try 'torveld --help')\n";
        return exit_status_usage;
    }
    if (parsed.options.help) {
        std::cout << usage_text();
        return 0;
    }
    if (parsed.options.version) {
        std::cout << "torveld " TORVELD_VERSION "\n";
        return 0;
    }
    try {
        std::unique_ptr<torveld::platform::Platform> platform = make_platform(parsed.options);
        return run_show(*platform, parsed.options);
    } catch (const torveld::platform::PlatformError& e) {
        std::cerr << "torveld: " << e.what() << '\n';
        return exit_status_environment;
    } catch (const std::exception& e) {
        std::cerr << "torveld: internal error: " << e.what() << '\n';
        return exit_status_internal;
    }
}
