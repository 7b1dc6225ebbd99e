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
// Steinberg's diffusion) among the pixels of colours no register holds: a
// thin line that is a blend of such colours still shows, as some of its
// pixels in the nearest colours, and every pixel of a register's colour
// keeps it exactly.
RegisterPicture to_registers(std::span<const std::uint32_t> colours, int width_px, std::span<const Rgb> preferred,
                             int max_registers);

// `colours` as numbers of the registers given (1 to 256), chosen before for
// the whole picture this is a part of: colours a register holds take it
// exactly, the others the nearest, diffused as above.
RegisterPicture to_given_registers(std::span<const std::uint32_t> colours, int width_px, std::span<const Rgb> registers);

}  // namespace torveld::platform::terminal
