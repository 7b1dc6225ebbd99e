// A window module from another build of torveld, for the loader's tests: its
// handshake differs from the program's in the one way its build names, or it
// has none. Its other entry points end the process, so that a loader that
// calls one after the refusal fails the test at once.
#include <cstdlib>

#include "backends/window/module_abi.h"

using torveld::platform::Platform;
using torveld::platform::WindowModuleAbi;
using torveld::platform::WindowOptions;

extern "C" {

#if !defined(TORVELD_STALE_NO_HANDSHAKE)
[[gnu::visibility("default")]] const WindowModuleAbi* torveld_window_abi() {
#if defined(TORVELD_STALE_NULL_HANDSHAKE)
    return nullptr;
#else
    static const WindowModuleAbi abi = [] {
        WindowModuleAbi stale = torveld::platform::window_module_abi(TORVELD_VERSION);
#if defined(TORVELD_STALE_OTHER_VERSION)
        stale.version += 1;
#elif defined(TORVELD_STALE_OTHER_RELEASE)
        std::strcpy(stale.release, "0.9.0");
#elif defined(TORVELD_STALE_OTHER_TYPES)
        stale.digest ^= 1;
#endif
        return stale;
    }();
    return &abi;
#endif
}
#endif

[[gnu::visibility("default")]] Platform* torveld_make_window(const WindowOptions* /*options*/) { std::abort(); }

[[gnu::visibility("default")]] bool torveld_window_works(char* /*reason*/, std::size_t /*reason_size*/) {
    std::abort();
}
}
