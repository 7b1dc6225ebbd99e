// The window's connection to its X server, where SDL's video driver is X11.
// The window uses it for three things SDL does not give:
//   - the descriptor its events arrive on, so that the window waits for them
//     itself, to the microsecond (event_wait.h);
//   - the connection's loss, and the window's destruction from outside, as
//     facts to act on: Xlib's own answer is to end the process at once with
//     status 1 ("X connection ... broken", "X Error of failed request:
//     BadWindow"), losing what the show was recording;
//   - a bound on showing the window: SDL waits without limit for the window
//     manager to map it, and one that never does (a stopped one) would hang
//     the start.
#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>

namespace torveld::platform::window {

class XConnection {
public:
    // The connection of `window`, or null where the window is not on X11.
    // Takes over what Xlib does when the connection breaks, until destroyed.
    static std::unique_ptr<XConnection> of(SDL_Window* window);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // Readable when the server has sent something, or has gone.
    [[nodiscard]] int descriptor() const;

    // Whether the connection broke: the server ended or went away. From then
    // on nothing more may be asked of SDL about this display (its calls wait
    // without end for replies that cannot come), nor of Xlib.
    [[nodiscard]] bool lost() const;

    // Whether the window was destroyed from outside (xdotool windowclose):
    // lost() too, since nothing more may be asked about it, though the
    // connection holds. Xlib's errors about the window are then no end of
    // the process.
    [[nodiscard]] bool window_destroyed() const;

    struct Handles;

    // Maps the window and waits until the server has mapped it, which a
    // window manager does in its own time. False when `limit` passed first,
    // or the connection broke. SDL's own showing then finds it mapped, and
    // waits no more.
    bool map_within(std::chrono::milliseconds limit);

    // Has the server itself paint the window black wherever the window has
    // not drawn: where it is mapped or uncovered before the first picture.
    // So the window puts no picture of its own before the first page.
    void paint_black_background();

private:
    explicit XConnection(std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> handles_;
};

// Whether the X server of this machine that `display` names (":N" or
// "unix:N", with or without a screen) listens on its socket. A server that
// listens and yet refuses a connection is resetting itself, and takes one
// again in a moment; a display of another host, or with nothing listening,
// gives false.
bool local_x_server_listening(const char* display);

}  // namespace torveld::platform::window
