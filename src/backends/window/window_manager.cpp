/*
 * Asks SDL for the native window and, on X11, looks for one property on the root window; where SDL
 * cannot tell, or the display is not X11, the answer is true.
 */
#include "backends/window/window_manager.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace torveld::platform::window {

bool has_window_manager(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills in the rest.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem != SDL_SYSWM_X11) return true;
    // A window manager names its own window in this property of the root.
    Display* display = info.info.x11.display;
    // True only looks the atom up: None means nobody has named it, so no window can carry the
    // property.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &items, &left, &data);
    // The call also succeeds for a missing property, giving type None and no items.
    const bool present = got == Success && type == XA_WINDOW && items == 1;
    if (data != nullptr) XFree(data);
    return present;
#else
    return true;
#endif
}

}  // namespace torveld::platform::window
