// The window back end inside the module: the show in a desktop window through
// SDL2. module_entry.cpp exports these behind the C entry points of
// module_abi.h; nothing outside the module sees this header.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/platform.h"
#include "backends/window/module_abi.h"

namespace torveld::platform {

// The window back end. open() throws PlatformError when no window can be
// opened; an open() after one that succeeded does nothing, so that the
// program may open the window while it chooses the display. pump() throws
// StopRequested when the user closes the window, and pump() and present()
// throw DisplayLost when the X server goes away.
std::unique_ptr<Platform> make_window_platform(const WindowOptions& options);

// What torveld_window_works does (module_abi.h).
bool window_works(char* reason, std::size_t reason_size);

}  // namespace torveld::platform
