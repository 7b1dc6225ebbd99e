// The C entry points of the window module (module_abi.h).
#include "backends/window/module_abi.h"
#include "backends/window/window_platform.h"

extern "C" {

// Null only when memory runs out while the handshake is made.
[[gnu::visibility("default")]] const torveld::platform::WindowModuleAbi* torveld_window_abi() {
    try {
        static const torveld::platform::WindowModuleAbi abi = torveld::platform::window_module_abi(TORVELD_VERSION);
        return &abi;
    } catch (...) {
        return nullptr;
    }
}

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
