// Whether a standard stream counts as the console of the window.
//
// A program started from a desktop has its standard streams on a terminal, on
// /dev/null or on a socket of the session's journal; nobody reads those, so
// the window is the console and a failure's report shows in it. A stream that
// was redirected to a regular file or a pipe is kept for the one who did it:
// the report goes there, and there is no key prompt.
#pragma once

namespace torveld::platform::window {

// True unless the descriptor is a regular file, a pipe or a block device. A
// closed descriptor is the console too: there is nowhere else to write.
bool counts_as_console(int descriptor);

}  // namespace torveld::platform::window
