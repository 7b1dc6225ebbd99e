// The narrow interface between the services and a back end: our stand-in for the
// PC's display, keyboard, clock and console. The services reach the outside
// only through this; no back end's own headers appear above it.
//
// The calls a back end gets, in order:
//
//   1. open(), once, before anything else but close(). It takes the display
//      over wholly or not at all: when it cannot, it gives back whatever it
//      had taken and throws PlatformError, whose message the program prints
//      before it ends with the status for a bad environment (2). Memory that
//      runs out may end it with std::bad_alloc instead, which the caller
//      reports as it reports memory that runs out before the show begins. A
//      back end throws nothing else from open().
//
//   2. The show. The services present and pump only at its frame
//      boundaries (its waits, and its end), never in the middle of drawing:
//        present(frame)      when a wait begins or goes round, and at the end,
//                            with a screen that changed since it was last
//                            presented (each generation is presented once);
//        time_of_day()       as often as a wait's own test needs it;
//        pump(keys, timeout) to take the host's events into the key queue,
//                            waiting up to the time the wait has left
//                            (pump_us: the same, to the microsecond).
//      A pass of a pause is one present (when the screen changed), then one
//      pump. Other waits are not so even: the failure prompt presents its
//      line once and then pumps several times (its first 100 ms, which drop
//      every key, and the drop of what is left), and the closing steps
//      present the last screen, and then the cleared text screen it is given
//      back in, with no pump after either.
//      The console flags may be read at any time after open().
//
//   3. close(), to give the display back as it was before open(). It may come
//      more than once: the program's end, a stop the user asked for and the
//      back end's own destructor each call it, and the caller calls it after
//      an open() that failed. Only a close() that finds the display taken
//      does anything; any other (a second one, one before open() or after a
//      failed one) does nothing. After close() the services call nothing
//      more; the app writes to standard error what the display took away
//      (a failure's report shown on it).
//
// pump() throws StopRequested (platform_error.h) when the user asks the host
// to stop the program, for example by closing its window; the program then
// closes the back end and ends at once. pump() and present() throw
// DisplayLost when the display went away under the show (its server ended);
// the program then closes the back end, finishes its recording with what it
// has and ends with the message. pump() and present() may throw
// std::bad_alloc, which the show reports as its out-of-memory failure at the
// step that waited. Neither throws anything else.
//
// Only the display, the keyboard and the clock go through this interface.
// Files are the host's POSIX files in every back end (the web build has a
// POSIX file system in memory), so the services reach them through
// host/files.h directly; standard output and standard error are written with
// host/write_all.h, outside any back end.
//
// Beside the interface, a back end may offer what only the program that
// chose it uses, never the services: its options (the terminal's device, the
// headless back end's virtual start time and scripted keys), what a test
// reads back (the headless back end's last frame), and the web back end's
// announcements to its page (a pause begins or ends, the show ended), which
// the web program's observer makes: the page, not the show, has a use for
// them, so they stay out of what every back end must do.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/frame.h"
#include "platform/key_queue.h"
#include "platform/time_of_day.h"

namespace torveld::platform {

// Wait without limit in pump(): until a host event arrives.
inline constexpr int wait_forever_ms = -1;
inline constexpr std::int64_t wait_forever_us = -1;

class Platform {
public:
    virtual ~Platform() = default;

    // Takes over the display, wholly or not at all. Throws PlatformError (or
    // std::bad_alloc) before anything is drawn when it cannot: a terminal
    // that is too small, no display server, no window to be had.
    virtual void open() = 0;

    // Shows the frame. The back end may keep a copy to redraw from (after a
    // resize, or to blink); the frame itself stays the services' own.
    virtual void present(const Frame& frame) = 0;

    // Translates the host events that are waiting into key presses on the
    // queue. When none is waiting, waits up to timeout_ms for the first one
    // (0: do not wait; wait_forever_ms: no limit). Returns early on any host
    // event, not only on a key; the caller looks at the queue. Throws
    // StopRequested when the user asks the host to stop the program, and
    // DisplayLost when the display went away.
    virtual void pump(KeyQueue& keys, int timeout_ms) = 0;

    // pump() with its wait in microseconds (0: do not wait; wait_forever_us:
    // no limit), for a wait that is to end on a time finer than a
    // millisecond. A back end that can wait that finely does; any other
    // waits the whole milliseconds that hold the time.
    virtual void pump_us(KeyQueue& keys, std::int64_t timeout_us) {
        if (timeout_us < 0) return pump(keys, wait_forever_ms);
        constexpr std::int64_t us_per_ms = 1000;
        constexpr std::int64_t longest_ms = 0x7FFFFFFF;
        pump(keys, static_cast<int>(std::min((timeout_us + us_per_ms - 1) / us_per_ms, longest_ms)));
    }

    // The local time of day, to the hundredth of a second, with the
    // microseconds since that hundredth began.
    virtual TimeOfDay time_of_day() = 0;

    // Whether standard input and standard output are the console this back end
    // shows, rather than a file, a pipe or another device. Fixed at open().
    [[nodiscard]] virtual bool standard_input_is_console() const = 0;
    [[nodiscard]] virtual bool standard_output_is_console() const = 0;

    // Gives the display back as it was before open(). Safe to call at any
    // time and any number of times; never throws.
    virtual void close() = 0;
};

}  // namespace torveld::platform
