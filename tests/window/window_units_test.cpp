// The small units of the window back end: the console streams and the file a
// saved screen goes into.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/window/console_streams.h"
#include "platform/window/screen_file.h"
#include "temp_dir.h"

namespace torveld::platform::window {
namespace {

class TempFolder : public ::testing::Test {
protected:
    const test::TempDir dir{"torveld-window-test"};
    const std::filesystem::path folder = dir.path();
};

using ConsoleStreams = TempFolder;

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

using ScreenFile = TempFolder;

TEST_F(ScreenFile, NamedByTheTimeAndNumberedWhenTaken) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    EXPECT_EQ(create_screen_file(folder, t), folder / "torveld-20260105-090703.png");
    EXPECT_EQ(create_screen_file(folder, t), folder / "torveld-20260105-090703-2.png");
    EXPECT_EQ(create_screen_file(folder, t), folder / "torveld-20260105-090703-3.png");
    EXPECT_TRUE(std::filesystem::exists(folder / "torveld-20260105-090703-3.png"));
}

TEST_F(ScreenFile, AnExistingFileIsNeverOverwritten) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mday = 1;
    const std::filesystem::path taken = folder / "torveld-20260101-000000.png";
    std::ofstream(taken) << "keep me";
    EXPECT_EQ(create_screen_file(folder, t), folder / "torveld-20260101-000000-2.png");
    std::ifstream in(taken);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
}

TEST_F(ScreenFile, AFolderThatCannotBeWrittenIsAClearError) {
    std::tm t{};
    try {
        create_screen_file(folder / "missing", t);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace torveld::platform::window
