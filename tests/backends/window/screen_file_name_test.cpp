// The name a saved screen is given.
#include <gtest/gtest.h>
#include <time.h>

#include <ctime>

#include "backends/window/screen_file_name.h"

namespace torveld::platform::window {
namespace {

// Parses a fixed local time and checks the name built from it: number 1 adds nothing after the
// time, while 2 and up to max_screen_file_number, 999, follow it after a hyphen.
TEST(ScreenFileName, NamedByTheLocalTimeAndNumberedFromTheSecond) {
    std::tm t{};
    ASSERT_NE(strptime("2026-01-05 09:07:03", "%Y-%m-%d %H:%M:%S", &t), nullptr);
    EXPECT_EQ(screen_file_name(t, 1), "torveld-20260105-090703.png");
    EXPECT_EQ(screen_file_name(t, 2), "torveld-20260105-090703-2.png");
    EXPECT_EQ(screen_file_name(t, max_screen_file_number), "torveld-20260105-090703-999.png");
}

}  // namespace
}  // namespace torveld::platform::window
