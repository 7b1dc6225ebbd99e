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

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/frame.h"
#include "backends/terminal/picture_error.h"

namespace torveld::platform::terminal {

// A sixel is six pixel rows high: a sixel picture is drawn in bands of six,
// the last one whole.
inline constexpr int sixel_rows = 6;

// At most this many colour registers in one picture.
inline constexpr int max_sixel_registers = 256;

struct SixelImage {
    int width_px = 0;
    int height_px = 0;
    std::span<const std::uint8_t> pixels;  // register numbers, row by row
    std::span<const Rgb> registers;        // 1 to max_sixel_registers colours
};

// Where libsixel's memory comes from: std::malloc, or a stand-in of a test's
// that fails when it likes. Blocks are given back with std::free.
using SixelAllocate = void* (*)(std::size_t);

// Appends the picture's DCS string to `out`. Throws PictureError when the
// image is not whole (pixels that do not fill its size, a register number
// beyond its registers), when libsixel fails, or when memory runs out while
// it works; `out` then holds what it held before.
void append_sixels(std::string& out, const SixelImage& image, SixelAllocate allocate = nullptr);

}  // namespace torveld::platform::terminal
