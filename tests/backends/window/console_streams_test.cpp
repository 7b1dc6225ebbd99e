// Which standard streams count as the window's console: those nobody reads
// (a terminal, /dev/null, a socket), not a file or a pipe someone keeps.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "backends/window/console_streams.h"
#include "temp_dir.h"

namespace torveld::platform::window {
namespace {

class ConsoleStreams : public ::testing::Test {
protected:
    const test::TempDir dir{"torveld-window-test"};
    const std::filesystem::path folder = dir.path();
};

TEST_F(ConsoleStreams, FilesAndPipesAreNotTheConsoleTerminalsNullAndSocketsAre) {
    const int file = ::open((folder / "out.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    EXPECT_FALSE(counts_as_console(file));
    ::close(file);

    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    EXPECT_FALSE(counts_as_console(pipe_fds[0]));
    EXPECT_FALSE(counts_as_console(pipe_fds[1]));
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);

    const int null = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(null, 0);
    EXPECT_TRUE(counts_as_console(null));
    ::close(null);

    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    EXPECT_TRUE(counts_as_console(sockets[0]));
    ::close(sockets[0]);
    ::close(sockets[1]);

    // A closed descriptor: nowhere else to write.
    EXPECT_TRUE(counts_as_console(1'000'000));
}

}  // namespace
}  // namespace torveld::platform::window
