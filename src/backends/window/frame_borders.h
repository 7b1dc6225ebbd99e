// The frame a window manager puts around the window, and which frame the
// window's room on the desktop is worked out with. A window manager tells
// the frame only a moment after it has framed the window, and tells none
// while the window is full screen and for a moment after it comes back; the
// frame told first stands in meanwhile, so that the window comes back to its
// place rather than an allowance's height lower. Pure, no SDL.
#pragma once

#include <optional>

namespace torveld::platform::window {

// In pixels.
struct FrameBorders {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    [[nodiscard]] constexpr bool none() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    friend constexpr bool operator==(const FrameBorders&, const FrameBorders&) = default;
};

// Room left for a title bar and frame while the window manager has never
// told their size.
inline constexpr FrameBorders decoration_allowance{64, 0, 0, 0};

// The frame to leave room for:
//   managed      whether a window manager frames the window (none: no frame);
//   told_now     the frame the window manager tells now, nullopt or none when
//                it tells none;
//   told_first   the frame it told first, nullopt while it never told one.
[[nodiscard]] constexpr FrameBorders frame_to_fit(bool managed, std::optional<FrameBorders> told_now,
                                                  std::optional<FrameBorders> told_first) {
    if (!managed) return {};
    if (told_now && !told_now->none()) return *told_now;
    return told_first ? *told_first : decoration_allowance;
}

}  // namespace torveld::platform::window
