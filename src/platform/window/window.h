// The window back end: the show in a desktop window through SDL2, built as a
// module of its own (torveld-window.so) that the program loads only when it
// shows a window, so that a terminal or headless run maps no SDL, X or sound
// library. Only this header is seen above the back end; SDL stays inside it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "platform/platform.h"

namespace torveld::platform {

// Whether the environment variable is set to something.
inline bool environment_names(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Whether the environment names a display server for a window (DISPLAY or
// WAYLAND_DISPLAY), or the user chose an SDL video driver of their own: the
// one rule for the program's probe and for the window itself.
inline bool display_server_named() {
    return environment_names("DISPLAY") || environment_names("WAYLAND_DISPLAY") ||
           environment_names("SDL_VIDEODRIVER");
}

inline constexpr const char* no_display_server_reason =
    "no display server for a window (neither DISPLAY nor WAYLAND_DISPLAY is set)";

struct WindowOptions {
    // Every mode shown as 4:3, the monitor's shape; false: square pixels.
    bool keep_aspect = true;
    // Window rows per picture row at the start, 1 to 8; 0: the largest at
    // which every mode's window fits on the desktop.
    int scale = 0;
};

// The window back end. open() throws PlatformError when no window can be
// opened; pump() throws StopRequested when the user closes the window.
std::unique_ptr<Platform> make_window_platform(const WindowOptions& options);

// Whether a window can be shown: SDL starts its video on the display server
// named in the environment, and a window with a renderer can be made there.
// On failure, a message saying why is written to `reason` (at most
// `reason_size` bytes, with its terminating zero).
bool window_works(char* reason, std::size_t reason_size);

}  // namespace torveld::platform

// The module's entry points, found by name with dlsym. Both are the two
// functions above behind a C name; neither throws.
extern "C" {

// A new window back end, owned by the caller (delete it as a Platform), or
// null when it cannot be made.
using torveld_make_window_fn = torveld::platform::Platform* (*)(const torveld::platform::WindowOptions* options);
inline constexpr const char* torveld_make_window_name = "torveld_make_window";

using torveld_window_works_fn = bool (*)(char* reason, std::size_t reason_size);
inline constexpr const char* torveld_window_works_name = "torveld_window_works";

}
