// The screen as the monitor shows it: a Frame turned into pixels at the mode's
// native size. Text mode gives 720 x 400 (9-dot cells of 8 x 16 glyphs, the
// ninth column repeating the eighth for codes 0xC0 to 0xDF and background
// otherwise); the graphics modes give their own pixels.
#pragma once

#include <cstdint>
#include <span>

#include "pc/vga/geometry.h"
#include "pc/vga/image.h"
#include "platform/frame.h"

namespace torveld::vga {

inline constexpr int text_cell_width_px = 9;

// Whether the frame looks different in the two blink phases: text mode with
// at least one blinking character.
bool frame_blinks(const platform::Frame& frame);

// blink_visible: whether blinking characters are in their visible phase.
// Throws std::invalid_argument for a frame whose contents do not fill its size.
IndexedImage render_frame(const platform::Frame& frame, bool blink_visible = true);

// The size of render_frame's picture of the frame, with its errors.
Size picture_size(const platform::Frame& frame);

// Row y of render_frame's picture into out, which holds picture_size's
// width: for a picture taken a row at a time, without the whole of it in
// memory. The frame must be one picture_size accepts.
void render_row(const platform::Frame& frame, int y, bool blink_visible, std::span<std::uint8_t> out);

}  // namespace torveld::vga
