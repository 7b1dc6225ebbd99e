// The window back end measured on a private Xvfb server: the child opens the
// show's window there, and the harness types its keys through the XTEST
// extension, straight into the server, as a keyboard would.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "back_end_figures.h"
#include "measured_side.h"
#include "backends/window/module_loader.h"
#include "x_typist.h"

namespace torveld::latency {

PauseFigures measure_window(const PauseConfig& config) {
    XvfbServer server;
    int report[2];
    if (pipe(report) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(report[0]);
        setenv("DISPLAY", server.name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        int status = 1;
        try {
            const auto window = platform::load_window_platform({});
            status = run_measured_side(*window, report[1], config, nullptr);
        } catch (...) {
        }
        _exit(status);
    }
    ::close(report[1]);
    Typist typist(server.name(), "torveld");
    PauseFigures figures = read_measured_side(report[0], child, config, [&] { typist.type(); });
    figures.back_end = "window";
    figures.key_note = "an XTEST key press sent to the Xvfb server, to the pause's return";
    return figures;
}

}  // namespace torveld::latency
