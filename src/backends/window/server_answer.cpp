#include "backends/window/server_answer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "host/retry_interrupted.h"

namespace torveld::platform::window {

namespace {

using Clock = std::chrono::steady_clock;

// How often a server that refuses connections while it resets is asked
// again.
constexpr std::chrono::milliseconds refused_retry{20};

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] int fd() const { return fd_; }

private:
    int fd_;
};

// Milliseconds left until the deadline, at least 0, rounded up.
int left_ms(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Connects to the Unix socket at `path` (in the abstract namespace when
// `abstract`); the connected socket, or nothing with errno set.
std::optional<int> connect_unix(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    if (host::retry_interrupted([&] { return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length); }) !=
        0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return std::nullopt;
    }
    return fd;
}

// Sends the bytes; false when the server has gone (no SIGPIPE).
bool send_all(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = host::retry_interrupted([&] { return ::send(fd, bytes, size, MSG_NOSIGNAL); });
        if (sent <= 0) return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Reads exactly `size` bytes by the deadline; false when the server said
// nothing more by then or closed the connection first (`closed`).
bool read_exactly(int fd, std::uint8_t* into, std::size_t size, Clock::time_point deadline, bool& closed) {
    closed = false;
    while (size > 0) {
        pollfd ready{fd, POLLIN, 0};
        const int n = ::poll(&ready, 1, left_ms(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        const ssize_t got = host::retry_interrupted([&] { return ::read(fd, into, size); });
        if (got <= 0) {
            closed = true;
            return false;
        }
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The depth of screen `screen`'s root window in an X server's accepted
// connection (its setup's data after the first 8 bytes, little-endian as
// asked), or nothing when the data is shorter than it says.
std::optional<int> root_depth(const std::vector<std::uint8_t>& data, int screen) {
    constexpr std::size_t fixed = 32;  // release to the keycodes' range and padding
    if (data.size() < fixed) return std::nullopt;
    const std::size_t vendor = u16(&data[16]);
    const int screens = data[20];
    const int formats = data[21];
    std::size_t at = fixed + (vendor + 3) / 4 * 4 + static_cast<std::size_t>(formats) * 8;
    for (int s = 0; s < screens; ++s) {
        if (at + 40 > data.size()) return std::nullopt;
        if (s == screen) return data[at + 38];
        std::size_t depth_at = at + 40;
        for (int d = 0; d < data[at + 39]; ++d) {
            if (depth_at + 8 > data.size()) return std::nullopt;
            depth_at += 8 + static_cast<std::size_t>(u16(&data[depth_at + 2])) * 24;
        }
        at = depth_at;
    }
    return std::nullopt;
}

// The display's number and screen from ":N.S" or "unix:N.S"; nothing for
// another host's display.
struct LocalDisplay {
    std::string number;
    int screen = 0;
};
std::optional<LocalDisplay> local_display(std::string_view name) {
    if (name.starts_with("unix:")) name.remove_prefix(4);
    if (name.size() < 2 || name[0] != ':') return std::nullopt;
    name.remove_prefix(1);
    const std::size_t dot = name.find('.');
    LocalDisplay display{std::string(name.substr(0, dot)), 0};
    if (display.number.empty() || display.number.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    if (dot != std::string_view::npos) {
        const std::string_view screen = name.substr(dot + 1);
        if (screen.empty() || screen.size() > 3 || screen.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        display.screen = std::stoi(std::string(screen));
    }
    return display;
}

// The X server's answer on the connected socket.
ServerAnswer x_setup(int fd, int screen, Clock::time_point deadline) {
    // A connection setup, little-endian, protocol 11.0, no authorisation.
    constexpr std::array<std::uint8_t, 12> setup{'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (!send_all(fd, setup.data(), setup.size())) return {ServerAnswerKind::answers, {}};
    std::array<std::uint8_t, 8> head{};
    bool closed = false;
    if (!read_exactly(fd, head.data(), head.size(), deadline, closed)) {
        // A server that closes the connection has answered, if curtly.
        return {closed ? ServerAnswerKind::answers : ServerAnswerKind::no_answer, {}};
    }
    // Refused (0) or asked for more authentication (2): the server answers;
    // the window's own connection brings what it wants.
    if (head[0] != 1) return {ServerAnswerKind::answers, {}};
    std::vector<std::uint8_t> data(static_cast<std::size_t>(u16(&head[6])) * 4);
    if (!read_exactly(fd, data.data(), data.size(), deadline, closed)) {
        return {closed ? ServerAnswerKind::answers : ServerAnswerKind::no_answer, {}};
    }
    if (const std::optional<int> depth = root_depth(data, screen); depth && *depth <= 8) {
        return {ServerAnswerKind::cannot_draw,
                "cannot draw in a window on this display (its screen has " + std::to_string(*depth) +
                    " bits a pixel)"};
    }
    return {ServerAnswerKind::answers, {}};
}

}  // namespace

ServerAnswer ask_x_server(const char* display, Clock::time_point deadline) {
    if (display == nullptr) return {};
    const std::optional<LocalDisplay> local = local_display(display);
    if (!local) return {};
    // Where Xlib looks for a server of this machine, the abstract name first.
    const std::string path = "/tmp/.X11-unix/X" + local->number;
    for (;;) {
        std::optional<int> fd = connect_unix(path, true);
        if (!fd) fd = connect_unix(path, false);
        if (fd) {
            const Socket socket(*fd);
            return x_setup(socket.fd(), local->screen, deadline);
        }
        // Refused while the socket is there: a server resetting itself.
        const bool resetting = errno == ECONNREFUSED && ::access(path.c_str(), F_OK) == 0;
        if (!resetting || Clock::now() >= deadline) {
            return {ServerAnswerKind::unreachable, std::string("no display server can be reached for a window (") +
                                                       display + ": " + std::strerror(errno) + ")"};
        }
        std::this_thread::sleep_for(refused_retry);
    }
}

ServerAnswer ask_wayland_server(const char* display, const char* runtime_dir, Clock::time_point deadline) {
    if (display == nullptr || *display == '\0') return {};
    std::string path = display;
    if (path[0] != '/') {
        if (runtime_dir == nullptr || *runtime_dir == '\0') return {};
        path = std::string(runtime_dir) + "/" + path;
    }
    const std::optional<int> fd = connect_unix(path, false);
    if (!fd) {
        return {ServerAnswerKind::unreachable, "no display server can be reached for a window (" + path + ": " +
                                                   std::strerror(errno) + ")"};
    }
    const Socket socket(*fd);
    // wl_display (object 1) request 0, sync, of 12 bytes, making callback 2;
    // in the machine's own byte order, as Wayland's wire is.
    const std::array<std::uint32_t, 3> sync{1, 12u << 16, 2};
    if (!send_all(socket.fd(), reinterpret_cast<const std::uint8_t*>(sync.data()), sizeof sync)) {
        return {ServerAnswerKind::answers, {}};
    }
    std::array<std::uint8_t, 8> event{};
    bool closed = false;
    if (!read_exactly(socket.fd(), event.data(), event.size(), deadline, closed) && !closed) {
        return {ServerAnswerKind::no_answer, {}};
    }
    return {ServerAnswerKind::answers, {}};
}

}  // namespace torveld::platform::window
