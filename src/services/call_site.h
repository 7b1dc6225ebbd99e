// Where in the presentation a service was called from. Every service operation
// that can fail takes a CallSite as its last argument, defaulted to the
// caller's own place, so a failure report can name the failing call.
#pragma once

#include <cstdint>
#include <source_location>

namespace torveld {

struct CallSite {
    const char* file = "";
    std::uint32_t line = 0;

    static constexpr CallSite current(
        std::source_location where = std::source_location::current()) noexcept {
        return CallSite{where.file_name(), where.line()};
    }
};

}  // namespace torveld
