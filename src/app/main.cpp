// torveld: the shareware notice and advertisement show.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run_show.h"
#include "platform/headless/headless_platform.h"
#include "platform/terminal/terminal_platform.h"
#include "platform/platform_error.h"
#ifdef TORVELD_HAVE_WINDOW
#include "platform/window/window.h"
#endif

namespace {

#ifdef TORVELD_HAVE_WINDOW
std::unique_ptr<torveld::platform::Platform> make_window(const torveld::app::Options& options) {
    return torveld::platform::make_window_platform({options.keep_aspect, options.scale});
}
#endif

std::unique_ptr<torveld::platform::Platform> make_platform(const torveld::app::Options& options) {
    switch (options.display) {
#ifdef TORVELD_HAVE_WINDOW
        case torveld::app::DisplayKind::window: return make_window(options);
        case torveld::app::DisplayKind::automatic:
            if (torveld::platform::window_available()) return make_window(options);
            // No display server: the terminal.
            [[fallthrough]];
#else
        case torveld::app::DisplayKind::window:
            throw torveld::platform::PlatformError("this torveld was built without the window display");
        case torveld::app::DisplayKind::automatic:
#endif
        case torveld::app::DisplayKind::terminal: {
            torveld::platform::TerminalOptions terminal;
            terminal.graphics = options.graphics;
            return std::make_unique<torveld::platform::TerminalPlatform>(terminal);
        }
        case torveld::app::DisplayKind::headless: return std::make_unique<torveld::platform::HeadlessPlatform>();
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
