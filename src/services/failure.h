// The one way a service reports that it cannot do its work. There are no
// error returns: the implementation (Termination) writes the numbered report,
// runs the closing steps and ends the program by throwing ProgramExit.
#pragma once

#include <cstdlib>
#include <string>

#include "services/call_site.h"

namespace torveld {

// Error numbers of group 0x10 that the services raise.
namespace error {
inline constexpr int illegal_function_call = 5;
inline constexpr int overflow = 6;
inline constexpr int out_of_memory = 7;
inline constexpr int bad_file_name_or_number = 52;
inline constexpr int file_not_found = 53;
inline constexpr int bad_file_mode = 54;
inline constexpr int device_io_error = 57;
inline constexpr int bad_file_name = 64;
inline constexpr int too_many_files = 67;
inline constexpr int device_unavailable = 68;
inline constexpr int permission_denied = 70;
inline constexpr int disk_not_ready = 71;
inline constexpr int disk_media_error = 72;
inline constexpr int path_file_access_error = 75;
inline constexpr int path_not_found = 76;
}  // namespace error

class Failure {
public:
    virtual ~Failure() = default;
    [[noreturn]] virtual void report_fatal_error(int number, CallSite site) = 0;
    // Says, in plain words, what the failure that is about to be reported is
    // about: the file and the folders looked in. The numbered report itself
    // names neither; the words are for the user, after the program has given
    // the display back. A failure sink that tells the user nothing may
    // ignore them.
    virtual void explain(std::string /*words*/) {}
};

// Ends the program with error `number`, reported at the call site: how every
// service fails. The abort is never reached; it keeps an override that did
// return from running on past a failure.
[[noreturn]] inline void fail(Failure& failure, int number, CallSite site) {
    failure.report_fatal_error(number, site);
    std::abort();
}

}  // namespace torveld
