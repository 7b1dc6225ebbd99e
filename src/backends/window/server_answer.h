// Whether the display server the environment names answers, asked by the
// program itself over the server's own socket under a deadline, without
// SDL, Xlib or libwayland: a server that takes the connection and then never
// answers costs the program no more than the deadline, and the program maps
// nothing of a display library when the answer is no. An X server's answer
// also tells the depth of its screen, on which no window can be drawn at 8
// bits a pixel or fewer.
#pragma once

#include <chrono>
#include <string>

namespace torveld::platform::window {

enum class ServerAnswerKind {
    answers,      // the server answered (or turned the connection down itself)
    no_answer,    // it took the connection but said nothing by the deadline
    unreachable,  // no server listens where the environment points
    cannot_draw,  // its screen holds no picture of more than 8 bits a pixel
    not_asked,    // a server this check cannot ask (another host, another kind)
};

struct ServerAnswer {
    ServerAnswerKind kind = ServerAnswerKind::not_asked;
    std::string why;  // for unreachable and cannot_draw
};

// The X server of `display` (DISPLAY's form ":N", ":N.S", "unix:N"), asked
// for a connection without authorisation: any reply is an answer. A server
// that refuses the connection while its socket exists (it is resetting
// itself) is asked again until the deadline. Displays of other hosts are
// not asked.
ServerAnswer ask_x_server(const char* display, std::chrono::steady_clock::time_point deadline);

// The Wayland compositor of `display` (WAYLAND_DISPLAY: a name in
// `runtime_dir`, XDG_RUNTIME_DIR, or an absolute path), asked for a round
// trip (wl_display.sync).
ServerAnswer ask_wayland_server(const char* display, const char* runtime_dir,
                                std::chrono::steady_clock::time_point deadline);

}  // namespace torveld::platform::window
