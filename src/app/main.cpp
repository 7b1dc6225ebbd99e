// torveld: the shareware notice and advertisement show.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run_show.h"
#include "platform/headless/headless_platform.h"
#include "platform/terminal/terminal_platform.h"

namespace {

std::unique_ptr<torveld::platform::Platform> make_platform(const torveld::app::Options& options) {
    switch (options.display) {
        // The terminal is the default until a window back end exists.
        case torveld::app::DisplayKind::automatic:
        case torveld::app::DisplayKind::terminal: return std::make_unique<torveld::platform::TerminalPlatform>();
        case torveld::app::DisplayKind::headless:
        default: return std::make_unique<torveld::platform::HeadlessPlatform>();
    }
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
    } catch (const std::exception& e) {
        std::cerr << "torveld: internal error: " << e.what() << '\n';
        return exit_status_internal;
    }
}
