// The frame the window's room is worked out with: the one told now, else the
// one told first (a window on its way back from full screen, told none for a
// moment), else an allowance; none without a window manager.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "backends/window/frame_borders.h"

namespace torveld::platform::window {
namespace {

constexpr FrameBorders openbox_frame{23, 1, 5, 1};
constexpr FrameBorders thick_frame{30, 4, 4, 4};

struct FrameCase {
    const char* name;
    bool managed;
    std::optional<FrameBorders> told_now;
    std::optional<FrameBorders> told_first;
    FrameBorders fitted;
};

// Cases by name in the test log.
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class FrameToFit : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameToFit, IsTheFrameToldNowElseTheOneToldFirstElseTheAllowance) {
    const FrameCase& c = GetParam();
    const FrameBorders fitted = frame_to_fit(c.managed, c.told_now, c.told_first);
    EXPECT_EQ(fitted, c.fitted) << "got " << fitted.top << ", " << fitted.left << ", " << fitted.bottom << ", "
                                << fitted.right;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameToFit,
    ::testing::ValuesIn(std::vector<FrameCase>{
        {"before_the_window_manager_tells_a_frame_the_allowance", true, std::nullopt, std::nullopt,
         decoration_allowance},
        {"a_frame_told_all_zero_is_none_told", true, FrameBorders{}, std::nullopt, decoration_allowance},
        {"the_frame_told_now", true, openbox_frame, std::nullopt, openbox_frame},
        {"the_frame_told_now_over_the_one_told_first", true, thick_frame, openbox_frame, thick_frame},
        {"back_from_full_screen_told_none_the_frame_told_before", true, FrameBorders{}, openbox_frame,
         openbox_frame},
        {"back_from_full_screen_unable_to_tell_the_frame_told_before", true, std::nullopt, thick_frame,
         thick_frame},
        {"no_window_manager_no_frame", false, std::nullopt, std::nullopt, FrameBorders{}},
        {"no_window_manager_no_frame_whatever_was_told", false, openbox_frame, thick_frame, FrameBorders{}},
    }),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torveld::platform::window
