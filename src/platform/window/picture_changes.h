// What differs between two pictures of the screen, as rectangles of picture
// pixels: the window puts only those on the screen. Pure arithmetic, no SDL.
#pragma once

#include <vector>

#include "pc/vga/geometry.h"
#include "pc/vga/image.h"
#include "platform/frame.h"

namespace torveld::platform::window {

// The smallest rectangle within `area` that holds every pixel in which the
// two pictures differ; empty (width 0) where none does. Pictures of different
// sizes or palettes differ everywhere, their whole size.
vga::Rect changed_within(const vga::IndexedImage& before, const vga::IndexedImage& after, vga::Rect area);

// The text screen's blinking characters, as picture pixels of its native
// picture (9-dot cells): one rectangle for each run of blinking cells along a
// row. None for a graphics screen, or a text screen with nothing blinking.
std::vector<vga::Rect> blinking_runs(const Frame& frame);

}  // namespace torveld::platform::window
