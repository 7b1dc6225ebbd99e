// The tests' reference and the benchmark's peer of our band encoder
// (backends/terminal/sixel_bands.h); the program does not link it.
//
// One sixel picture through libsixel, its colour registers given: the
// pixels are register numbers already, so no colour is approximated
// (libsixel writes each register in percent, 170 as 67 %).
//
// libsixel does not check every allocation it makes, so a failed one would
// crash inside it. Every block it asks for comes from an allocator of ours
// that keeps a list of them: when one cannot be had, the encoding is
// abandoned on the spot (a jump back out of libsixel, whose C frames hold
// nothing to undo), every block it had is freed, and PictureError is thrown.
#pragma once

#include <string>

#include "backends/terminal/sixel_image.h"

namespace torveld::platform::terminal {

// Appends the picture's DCS string to `out`. Throws PictureError when the
// image is not whole (sixel_image.h: pixels that do not fill its size, a register number
// beyond its registers), when libsixel fails, or when memory runs out while
// it works; `out` then holds what it held before.
void append_sixels(std::string& out, const SixelImage& image, SixelAllocate allocate = nullptr);

}  // namespace torveld::platform::terminal
