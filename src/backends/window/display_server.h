// Whether the environment names a display server a window can be shown on:
// the one rule for the program's probe, which decides whether to try the
// window module at all, and for the window itself, which tells SDL where to
// look. Plain C++: the program includes it without mapping anything of SDL.
#pragma once

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace torveld::platform {

// Whether the environment variable is set to something.
inline bool environment_names(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Whether the environment names a display server for a window (DISPLAY or
// WAYLAND_DISPLAY), or the user chose an SDL video driver of their own.
inline bool display_server_named() {
    return environment_names("DISPLAY") || environment_names("WAYLAND_DISPLAY") ||
           environment_names("SDL_VIDEODRIVER");
}

// Video drivers of SDL that show nothing anyone can see or type into: a
// window there is no window.
inline constexpr std::array<const char*, 3> invisible_video_drivers{"dummy", "offscreen", "evdev"};

inline bool shows_nothing(const char* driver) {
    return driver != nullptr && std::any_of(invisible_video_drivers.begin(), invisible_video_drivers.end(),
                                            [&](const char* name) { return ::strcasecmp(driver, name) == 0; });
}

inline constexpr const char* no_display_server_reason =
    "no display server for a window (neither DISPLAY nor WAYLAND_DISPLAY is set)";

}  // namespace torveld::platform
