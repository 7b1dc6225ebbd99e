// A back end that cannot start (no terminal, one too small, no display
// server) throws this from open(); the program prints the message and exits
// with the status for a bad environment.
#pragma once

#include <stdexcept>
#include <string>

namespace torveld::platform {

class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& message) : std::runtime_error(message) {}
};

// The display went away while the show ran: its server ended or broke the
// connection. pump() and present() throw it; the program keeps what it has
// recorded up to then, prints the message and exits with the status for a bad
// environment, as when the display cannot be had at the start.
class DisplayLost : public PlatformError {
public:
    using PlatformError::PlatformError;
};

// The user asked the host to stop the program before its end, for example by
// closing its window. pump() throws it; the program gives the display back and
// exits at once, without running the rest of the show.
struct StopRequested {};

}  // namespace torveld::platform
