// The narrow interface between the services and the host: our stand-in for the
// PC's display, keyboard, clock and console. The services reach the outside
// only through this; no back end's own headers appear above it.
//
// Call order, for every back end:
//   1. open()                   once, before anything is shown;
//   2. any number of frames, each of which is one pass of a wait (a pause, or
//      the failure prompt):
//        present(frame)         when the screen changed since the last present;
//        time_of_day()          as the wait's own test needs it;
//        pump(keys, timeout)    once, waiting up to the time the wait has left,
//                               to take host events into the key queue;
//   3. close()                  once, at the end: the display is given back as it
//                               was before open(). Safe to call more than once.
// The console flags may be read at any time after open().
//
// Only the display, the keyboard and the clock go through this interface.
// Files are the host's POSIX files in every back end (the web build has a
// POSIX file system in memory), so the services reach them through
// platform/files.h directly; standard output and standard error are written
// with platform/write_all.h, outside any back end.
#pragma once

#include "platform/frame.h"
#include "platform/key_queue.h"
#include "platform/time_of_day.h"

namespace torveld::platform {

// Wait without limit in pump(): until a host event arrives.
inline constexpr int wait_forever_ms = -1;

class Platform {
public:
    virtual ~Platform() = default;

    // Takes over the display. May fail with PlatformError before anything is
    // drawn (for example a terminal that is too small).
    virtual void open() = 0;

    // Shows the frame. The back end may keep a copy to redraw from (after a
    // resize, or to blink); the frame itself stays the services' own.
    virtual void present(const Frame& frame) = 0;

    // Translates the host events that are waiting into key presses on the
    // queue. When none is waiting, waits up to timeout_ms for the first one
    // (0: do not wait; wait_forever_ms: no limit). Returns early on any host
    // event, not only on a key; the caller looks at the queue.
    virtual void pump(KeyQueue& keys, int timeout_ms) = 0;

    // The local time of day, to the hundredth of a second, with the
    // microseconds since that hundredth began.
    virtual TimeOfDay time_of_day() = 0;

    // Whether standard input and standard output are the console this back end
    // shows, rather than a file, a pipe or another device. Fixed at open().
    [[nodiscard]] virtual bool standard_input_is_console() const = 0;
    [[nodiscard]] virtual bool standard_output_is_console() const = 0;

    // Gives the display back as it was before open().
    virtual void close() = 0;
};

}  // namespace torveld::platform
