// Where in the presentation a service was called from. Every service operation
// that can fail takes a CallSite as its last argument, defaulted to the
// caller's own place, so a failure report can name the failing call.
#pragma once

#include <cstdint>

namespace torveld {

struct CallSite {
    const char* file = "";
    std::uint32_t line = 0;

    // As a default argument, the built-ins name the caller's file and line
    // (std::source_location does the same, but not with every compiler the
    // fuzz build uses).
    static constexpr CallSite current(const char* file = __builtin_FILE(),
                                      std::uint32_t line = __builtin_LINE()) noexcept {
        return CallSite{file, line};
    }
};

}  // namespace torveld
