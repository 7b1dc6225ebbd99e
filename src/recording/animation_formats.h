// The animated files of a recording and the encoder of each one's format.
#pragma once

#include <span>
#include <string_view>

#include "recording/animation_encoder.h"

namespace torveld::recording {

struct AnimationFormat {
    std::string_view file;  // its name in recording_files
    MakeAnimationEncoder make_encoder;
};

// Every animation the recorder writes, each a row of animation_formats.cpp.
std::span<const AnimationFormat> animation_formats();

}  // namespace torveld::recording
