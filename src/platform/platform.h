// The narrow interface between the services and the host: our stand-in for the
// PC's display, keyboard, clock and console. The services reach the outside
// only through this; no back end's own headers appear above it.
//
// Call order, for every back end:
//   1. open()                   once, before anything is shown;
//   2. any number of passes of
//        present(frame)         when the screen changed since the last present,
//        pump(keys, timeout)    to take host events into the key queue,
//        time_of_day()          whenever the clock is read;
//   3. close()                  once, at the end: the display is given back as it
//                               was before open(). Safe to call more than once.
// write_standard_output() and the console flags may be used at any time.
#pragma once

#include <string_view>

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

    // Writes bytes to standard output when it is not the console.
    virtual void write_standard_output(std::string_view bytes) = 0;

    // A copy of a failure report that was shown on the console; the back end
    // keeps it and writes it to standard error once the display is given back,
    // so it outlives a screen that close() takes away. Default: nothing.
    virtual void keep_report(std::string_view /*bytes*/) {}

    // Gives the display back as it was before open().
    virtual void close() = 0;
};

}  // namespace torveld::platform
