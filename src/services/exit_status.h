// Every exit status of the program, in one place: the show's own (the
// orderly end and a failure's report) and those of the program around it.
#pragma once

namespace torveld {

// The show's own.
inline constexpr int exit_status_orderly = 0;
inline constexpr int exit_status_failure = 255;

// The program's, besides the show's.
inline constexpr int exit_status_usage = 2;        // a bad command line
inline constexpr int exit_status_environment = 2;  // no usable display: terminal too small, no display server
inline constexpr int exit_status_internal = 1;     // an unexpected internal failure, or --help/--version unwritten
inline constexpr int exit_status_stopped = 130;    // stopped by the user before the end: the window was closed

}  // namespace torveld
