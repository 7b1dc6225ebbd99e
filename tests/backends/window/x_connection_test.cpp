// Whether a display names an X server of this machine that listens: what
// decides that a refused connection is tried again.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "backends/window/x_connection.h"

namespace torveld::platform::window {
namespace {

// A socket listening where an X server of display `number` would, in the
// abstract namespace as Xvfb listens first.
class ListeningSocket {
public:
    explicit ListeningSocket(int number) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, path.data(), path.size());
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                 ::listen(fd_, 1) == 0;
    }
    ~ListeningSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    [[nodiscard]] bool bound() const { return bound_; }

private:
    int fd_ = -1;
    bool bound_ = false;
};

TEST(LocalXServerListening, OnlyAServerOfThisMachineThatListens) {
    // A display number no server here uses.
    int number = 60000 + static_cast<int>(::getpid() % 5000);
    while (local_x_server_listening((":" + std::to_string(number)).c_str())) ++number;
    const std::string display = ":" + std::to_string(number);
    EXPECT_FALSE(local_x_server_listening(display.c_str()));
    {
        const ListeningSocket server(number);
        ASSERT_TRUE(server.bound());
        for (const std::string& name : {display, display + ".0", "unix" + display, "unix" + display + ".1"}) {
            EXPECT_TRUE(local_x_server_listening(name.c_str())) << name;
        }
    }
    EXPECT_FALSE(local_x_server_listening(display.c_str()));
    for (const char* name : {"", ":", "localhost:10.0", "otherhost:0", ":x", ":1x", "wayland-0"}) {
        EXPECT_FALSE(local_x_server_listening(name)) << name;
    }
    EXPECT_FALSE(local_x_server_listening(nullptr));
}

}  // namespace
}  // namespace torveld::platform::window
