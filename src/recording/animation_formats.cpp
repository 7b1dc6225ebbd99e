#include "recording/animation_formats.h"

#include <array>

#include "recording/gif_animation.h"
#include "recording/recording_files.h"

namespace torveld::recording {

namespace {

// A new format is its encoder's file, its row here and its file's row in
// recording_files.h.
constexpr std::array formats = {
    AnimationFormat{recording_file("show.gif"), make_gif_animation},
};

}  // namespace

std::span<const AnimationFormat> animation_formats() { return formats; }

}  // namespace torveld::recording
