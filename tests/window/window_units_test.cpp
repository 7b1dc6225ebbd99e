// The small units of the window back end: the blink clock, the split of a
// long wait, the console streams and the file a saved screen goes into.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/window/blink_clock.h"
#include "platform/window/console_streams.h"
#include "platform/window/long_wait.h"
#include "platform/window/screen_file.h"
#include "temp_dir.h"

namespace torveld::platform::window {
namespace {

TEST(BlinkClock, SixteenFramesShownSixteenHiddenAtSeventyHertz) {
    // A phase lasts 16000 / 70 = 228.57 ms.
    EXPECT_TRUE(blink_visible(0));
    EXPECT_TRUE(blink_visible(228));
    EXPECT_FALSE(blink_visible(229));
    EXPECT_FALSE(blink_visible(457));
    EXPECT_TRUE(blink_visible(458));
    EXPECT_EQ(blink_phase(16'000), 70u);  // 70 phases in 16 seconds: 2.19 blinks a second
    EXPECT_EQ(ms_to_next_blink(0), 229u);
    EXPECT_EQ(ms_to_next_blink(228), 1u);
    EXPECT_EQ(ms_to_next_blink(229), 229u);  // the next turn is at 458 ms
    for (std::uint64_t ms = 0; ms < 5'000; ms += 37) {
        const std::uint64_t turn = ms + ms_to_next_blink(ms);
        EXPECT_EQ(blink_phase(turn), blink_phase(ms) + 1) << ms;
        EXPECT_EQ(blink_phase(turn - 1), blink_phase(ms)) << ms;
    }
}

TEST(LongWait, TheFirstPartEndsAheadOfTheSlackAndLeavesAShortRest) {
    EXPECT_EQ(first_wait_ms(0), 0);
    EXPECT_EQ(first_wait_ms(49), 49);
    EXPECT_EQ(first_wait_ms(5'000), 4'989);
    for (int wait_ms = exact_wait_below_ms; wait_ms <= 600'000; wait_ms += 7) {
        const int rest_ms = wait_ms - first_wait_ms(wait_ms);
        // The slack is at most a thousandth of the first part.
        ASSERT_GT(rest_ms * 1000, first_wait_ms(wait_ms)) << wait_ms;
        ASSERT_LE(rest_ms, wait_ms / 500 + 1) << wait_ms;
    }
}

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
