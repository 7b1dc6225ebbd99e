// The window back end: the show in a desktop window through SDL2. Only this
// header is seen above the back end; SDL stays inside it.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace torveld::platform {

struct WindowOptions {
    // Every mode shown as 4:3, the monitor's shape; false: square pixels.
    bool keep_aspect = true;
    // Window rows per picture row at the start, 1 to 8; 0: the largest at
    // which every mode's window fits on the desktop.
    int scale = 0;
};

// Whether a display server is reachable: DISPLAY or WAYLAND_DISPLAY is set and
// SDL can start its video on it. The window is the default display then.
bool window_available();

// The window back end. open() throws PlatformError when no window can be
// opened; pump() throws StopRequested when the user closes the window.
std::unique_ptr<Platform> make_window_platform(const WindowOptions& options);

}  // namespace torveld::platform
