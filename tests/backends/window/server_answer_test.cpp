// Whether a display server answers, asked over its socket without a display
// library: fake servers on sockets of this test's own, each answering in one
// way or not at all.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/window/server_answer.h"
#include "temp_dir.h"

namespace torveld::platform::window {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A server on a Unix socket (abstract, or a file) that takes one connection,
// reads what comes, and writes `reply` once it has read `expect` bytes; a
// reply of none says nothing and holds the connection until it is closed.
class FakeServer {
public:
    FakeServer(const std::string& path, bool abstract, std::vector<std::uint8_t> reply, std::size_t expect)
        : reply_(std::move(reply)), expect_(expect) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                 ::listen(fd_, 1) == 0;
        if (bound_) serving_ = std::thread([this] { serve(); });
    }
    ~FakeServer() {
        if (serving_.joinable()) {
            ::shutdown(fd_, SHUT_RDWR);
            serving_.join();
        }
        if (fd_ >= 0) ::close(fd_);
    }
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;
    [[nodiscard]] bool bound() const { return bound_; }

private:
    void serve() {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, 5000) <= 0) return;
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        std::vector<std::uint8_t> got(expect_);
        std::size_t have = 0;
        while (have < expect_) {
            const ssize_t n = ::read(client, got.data() + have, expect_ - have);
            if (n <= 0) break;
            have += static_cast<std::size_t>(n);
        }
        if (!reply_.empty()) [[maybe_unused]] const ssize_t sent = ::write(client, reply_.data(), reply_.size());
        // Held until the asker closes its end.
        std::uint8_t byte = 0;
        while (::read(client, &byte, 1) > 0) {
        }
        ::close(client);
    }

    std::vector<std::uint8_t> reply_;
    std::size_t expect_;
    int fd_ = -1;
    bool bound_ = false;
    std::thread serving_;
};

// An X server's accepted setup, little-endian, of one screen whose root has
// `depth` bits a pixel.
std::vector<std::uint8_t> x_setup_accepted(int depth) {
    // The head, then the setup's data: its fixed part, the vendor's name, the
    // pixmap formats and the screen.
    constexpr std::size_t head = 8, data = 32 + 4 + 8 + 40;
    std::vector<std::uint8_t> reply(head + data, 0);
    reply[0] = 1;  // accepted
    reply[2] = 11;  // protocol 11
    reply[6] = data / 4;
    reply[head + 16] = 4;  // the vendor's name: 4 bytes
    reply[head + 20] = 1;  // one screen
    reply[head + 21] = 1;  // one pixmap format
    reply[head + 32 + 4 + 8 + 38] = static_cast<std::uint8_t>(depth);
    return reply;
}

// A display number no server here uses.
int free_display_number() {
    int number = 61000 + static_cast<int>(::getpid() % 4000);
    while (::access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) ++number;
    return number;
}

TEST(ServerAnswer, AnXServerAsItAnswers) {
    struct Case {
        const char* what;
        std::optional<std::vector<std::uint8_t>> reply;  // none: no server at all
        ServerAnswerKind kind;
        const char* why;
    };
    const std::vector<Case> cases{
        {"accepted, 24 bits a pixel", x_setup_accepted(24), ServerAnswerKind::answers, ""},
        {"accepted, 8 bits a pixel", x_setup_accepted(8), ServerAnswerKind::cannot_draw,
         "cannot draw in a window on this display (its screen has 8 bits a pixel)"},
        {"refused for want of authorisation", std::vector<std::uint8_t>{0, 5, 11, 0, 0, 0, 2, 0, 'n', 'o', ' ', 'a',
                                                                          'u', 't', 'h', ' '},
         ServerAnswerKind::answers, ""},
        {"connection taken, nothing said", std::vector<std::uint8_t>{}, ServerAnswerKind::no_answer, ""},
        {"no server", std::nullopt, ServerAnswerKind::unreachable, "no display server can be reached for a window ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int number = free_display_number();
        const std::string display = ":" + std::to_string(number);
        std::optional<FakeServer> server;
        if (c.reply) {
            server.emplace("/tmp/.X11-unix/X" + std::to_string(number), true, *c.reply, 12);
            ASSERT_TRUE(server->bound());
        }
        const auto asked = Clock::now();
        const ServerAnswer answer = ask_x_server(display.c_str(), asked + milliseconds(300));
        EXPECT_EQ(answer.kind, c.kind);
        EXPECT_EQ(answer.why.rfind(c.why, 0), 0u) << answer.why;
        // Never beyond the deadline, by more than a loaded machine's delay.
        EXPECT_LT(Clock::now() - asked, milliseconds(2000));
    }
}

TEST(ServerAnswer, DisplaysOfOtherHostsAreNotAsked) {
    for (const char* display : {"otherhost:0", "localhost:10.0", ":x", ":1.x", ""}) {
        EXPECT_EQ(ask_x_server(display, Clock::now() + milliseconds(100)).kind, ServerAnswerKind::not_asked)
            << display;
    }
    EXPECT_EQ(ask_x_server(nullptr, Clock::now()).kind, ServerAnswerKind::not_asked);
}

TEST(ServerAnswer, AWaylandCompositorAsItAnswers) {
    const test::TempDir dir;
    struct Case {
        const char* what;
        std::optional<std::vector<std::uint8_t>> reply;
        ServerAnswerKind kind;
    };
    // wl_callback 2's done, 12 bytes.
    const std::vector<Case> cases{{"answers the round trip", std::vector<std::uint8_t>{2, 0, 0, 0, 0, 0, 12, 0, 1, 0, 0, 0},
                                   ServerAnswerKind::answers},
                                  {"says nothing", std::vector<std::uint8_t>{}, ServerAnswerKind::no_answer},
                                  {"no compositor", std::nullopt, ServerAnswerKind::unreachable}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "wayland-" + std::to_string(n++);
        std::optional<FakeServer> server;
        if (c.reply) {
            server.emplace((dir.path() / name).string(), false, *c.reply, 12);
            ASSERT_TRUE(server->bound());
        }
        // By its name in the runtime folder, and by its whole path.
        const std::string whole = (dir.path() / name).string();
        EXPECT_EQ(ask_wayland_server(name.c_str(), dir.path().c_str(), Clock::now() + milliseconds(300)).kind, c.kind);
        if (c.kind != ServerAnswerKind::answers) {
            EXPECT_EQ(ask_wayland_server(whole.c_str(), nullptr, Clock::now() + milliseconds(300)).kind, c.kind);
        }
    }
    EXPECT_EQ(ask_wayland_server("wayland-0", nullptr, Clock::now()).kind, ServerAnswerKind::not_asked);
}

}  // namespace
}  // namespace torveld::platform::window
