// Whether a window manager looks after the window: it frames it, places it
// and carries out full-screen requests. Without one (a bare X server), the
// window does all of that itself.
#pragma once

#include <SDL.h>

namespace torveld::platform::window {

// True where a window manager of the usual kind (one that announces itself
// on the X root window) runs, and on any display that is not X11, where the
// compositor always does that work.
bool has_window_manager(SDL_Window* window);

}  // namespace torveld::platform::window
