// How a back end's open() keeps its promise (platform.h): it takes the display
// over wholly, or gives back what it had taken and throws PlatformError. The
// steps of an opening call the host's libraries, which fail in their own
// ways (a std::runtime_error, a std::system_error from a thread that cannot
// start); each such failure is told to the user in the back end's words, as
// any other reason the display cannot be had.
#pragma once

#include <new>
#include <string>
#include <string_view>

#include "platform/platform_error.h"

namespace torveld::platform {

// Runs `steps`. When they throw, runs `give_back` (which must not throw) and
// throws on: a PlatformError or a std::bad_alloc as it was, anything else as
// a PlatformError of `what` followed by its message ("cannot open a window:
// pipe: Too many open files").
template <class Steps, class GiveBack>
void open_or_give_back(std::string_view what, Steps&& steps, GiveBack&& give_back) {
    try {
        steps();
    } catch (const PlatformError&) {
        give_back();
        throw;
    } catch (const std::bad_alloc&) {
        give_back();
        throw;
    } catch (const std::exception& e) {
        give_back();
        throw PlatformError(std::string(what) + ": " + e.what());
    } catch (...) {
        give_back();
        throw PlatformError(std::string(what) + ": an unknown failure");
    }
}

}  // namespace torveld::platform
