#include "backends/window/x_connection.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace torveld::platform::window {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// How long the wait for the window's map sleeps at most between two looks:
// it wakes at once when the server sends anything (the window manager's
// answer comes as events).
constexpr int map_poll_interval_ms = 1;

// Xlib calls the process-wide handler first, then the display's exit
// handler, and ends the process only when that one does not return.
int on_io_error(Display* /*display*/) { return 0; }

}  // namespace

struct XConnection::Handles {
    Display* display = nullptr;
    Window window = 0;
    XIOErrorHandler previous = nullptr;
    XErrorHandler previous_error = nullptr;
    bool lost = false;
    bool window_destroyed = false;
};

namespace {

// The handles of the one window shown, for Xlib's error handler, which is
// process-wide and told only the display: set while an XConnection lives.
XConnection::Handles* shown = nullptr;

// An error about the show's window itself (no such window, no such drawable,
// or a request that no longer matches it) means that it was destroyed from
// outside (xdotool windowclose, a client killing it): the show is told,
// instead of Xlib's answer, which prints the error and ends the process with
// status 1. Any other error goes on to the handler that was there before.
int on_error(Display* display, XErrorEvent* error) {
    XConnection::Handles* const h = shown;
    const bool about_window = error->error_code == BadWindow || error->error_code == BadDrawable ||
                              error->error_code == BadMatch;
    if (h != nullptr && display == h->display && about_window && error->resourceid == h->window) {
        h->window_destroyed = true;
        return 0;
    }
    // After the window has gone, what SDL still asks about it fails too.
    if (h != nullptr && display == h->display && h->window_destroyed) return 0;
    return h != nullptr && h->previous_error != nullptr ? h->previous_error(display, error) : 0;
}

}  // namespace

std::unique_ptr<XConnection> XConnection::of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto handles = std::make_unique<Handles>();
    handles->display = info.info.x11.display;
    handles->window = info.info.x11.window;
    handles->previous = XSetIOErrorHandler(on_io_error);
    handles->previous_error = XSetErrorHandler(on_error);
    shown = handles.get();
    // The connection broke: the show is told through lost(), and Xlib's
    // calls on it return at once from now on.
    XSetIOErrorExitHandler(
        handles->display, [](Display* /*display*/, void* self) { static_cast<Handles*>(self)->lost = true; },
        handles.get());
    return std::unique_ptr<XConnection>(new XConnection(std::move(handles)));
}

XConnection::XConnection(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

XConnection::~XConnection() {
    // Xlib's own handling again; a broken connection is asked nothing more,
    // so it never runs for this one.
    XSetIOErrorExitHandler(handles_->display, nullptr, nullptr);
    XSetIOErrorHandler(handles_->previous);
    XSetErrorHandler(handles_->previous_error);
    shown = nullptr;
}

int XConnection::descriptor() const { return ConnectionNumber(handles_->display); }

bool XConnection::lost() const { return handles_->lost || handles_->window_destroyed; }

bool XConnection::window_destroyed() const { return handles_->window_destroyed; }

bool XConnection::map_within(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    XMapRaised(handles_->display, handles_->window);
    XFlush(handles_->display);
    for (;;) {
        XWindowAttributes attributes{};
        // Mapped, though perhaps not viewable (on another desktop of the
        // window manager's): what SDL waits for.
        if (XGetWindowAttributes(handles_->display, handles_->window, &attributes) != 0 &&
            attributes.map_state != IsUnmapped) {
            return !handles_->lost;
        }
        if (handles_->lost || std::chrono::steady_clock::now() >= deadline) return false;
        pollfd ready{ConnectionNumber(handles_->display), POLLIN, 0};
        ::poll(&ready, 1, map_poll_interval_ms);
    }
}

void XConnection::paint_black_background() {
    // Pixel 0 is black in the TrueColor visuals the window is drawn on.
    XSetWindowBackground(handles_->display, handles_->window, 0);
}

#else

struct XConnection::Handles {};

std::unique_ptr<XConnection> XConnection::of(SDL_Window* /*window*/) { return nullptr; }
XConnection::XConnection(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}
XConnection::~XConnection() = default;
int XConnection::descriptor() const { return -1; }
bool XConnection::lost() const { return false; }
bool XConnection::window_destroyed() const { return false; }
bool XConnection::map_within(std::chrono::milliseconds /*limit*/) { return true; }
void XConnection::paint_black_background() {}

#endif

namespace {

// Whether a stream socket at `path` (in the abstract namespace, where
// `abstract`) takes connections. A full queue of connections still listens.
bool socket_listening(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset + 1 > sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const bool listening = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 || errno == EAGAIN;
    ::close(fd);
    return listening;
}

}  // namespace

bool local_x_server_listening(const char* display) {
    if (display == nullptr) return false;
    std::string_view name(display);
    if (name.starts_with("unix:")) name.remove_prefix(4);
    if (name.size() < 2 || name[0] != ':') return false;
    name.remove_prefix(1);
    const std::string_view number = name.substr(0, name.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return false;
    // Where Xlib looks for a server of this machine, the abstract name first.
    const std::string path = "/tmp/.X11-unix/X" + std::string(number);
    return socket_listening(path, true) || socket_listening(path, false);
}

}  // namespace torveld::platform::window
