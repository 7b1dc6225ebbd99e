// Colours of any kind fitted to a terminal's sixel colour registers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/frame.h"

namespace torveld::platform::terminal {

struct RegisterPicture {
    std::vector<std::uint8_t> pixels;  // register numbers, row by row
    std::vector<Rgb> registers;
};

// `colours` (0x00RRGGBB words, `width_px` a row) as register numbers, with at
// most `max_registers` registers (1 to 256). Where there are no more colours
// than that, each has its own register and nothing changes. Else the
// registers hold the `preferred` colours (the frame's own) and then the most
// common others, and each pixel takes the register nearest to it, its
// difference carried on to the pixels right of and below it (Floyd and
// Steinberg's diffusion): a thin line that is a blend of colours no register
// holds still shows, as some of its pixels in the nearest colours.
RegisterPicture to_registers(std::span<const std::uint32_t> colours, int width_px, std::span<const Rgb> preferred,
                             int max_registers);

}  // namespace torveld::platform::terminal
