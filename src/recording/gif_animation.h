// The show's animation as a GIF89a file that loops (giflib, through
// codecs::GifEncoder).
#pragma once

#include <memory>

#include "recording/animation_encoder.h"

namespace torveld::recording {

// Each frame is stored whichever way takes the fewest bytes: every pixel
// drawn, the pixels that stay left transparent, or those that stay on a run
// of the colour before them drawn in it. A frame lasts at most 655.35 s.
std::unique_ptr<AnimationEncoder> make_gif_animation(const AnimationScreen& screen);

}  // namespace torveld::recording
