// The C entry points of the window module (see window.h).
#include <new>

#include "platform/window/window.h"

extern "C" {

[[gnu::visibility("default")]] torveld::platform::Platform* torveld_make_window(
    const torveld::platform::WindowOptions* options) {
    try {
        return torveld::platform::make_window_platform(*options).release();
    } catch (...) {
        return nullptr;
    }
}

[[gnu::visibility("default")]] bool torveld_window_works(char* reason, std::size_t reason_size) {
    try {
        return torveld::platform::window_works(reason, reason_size);
    } catch (...) {
        return false;
    }
}

}
