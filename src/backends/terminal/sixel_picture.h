// The picture as sixels: the whole picture, or a part of it drawn over the
// picture already shown (a band of the cells that changed). Exact pictures
// use the frame's sixteen colours as the registers; averaged ones as many
// registers as the terminal has (sixel_registers.h).
#pragma once

#include <memory>
#include <string>

#include "backends/terminal/picture.h"
#include "backends/terminal/picture_protocol.h"
#include "backends/terminal/sixel_image.h"
#include "scaling/picture_geometry.h"

namespace torveld::platform::terminal {

// The sixel protocol (picture_protocol.h): pictures start on a cell's corner
// and leave the last row free; a part over a picture covers whole cell rows
// as well as whole sixels, since some terminals (mlterm) paint the rest of a
// cell row a sixel band reaches with their background. A picture that is
// not exact has its registers chosen once, with the whole picture, and its
// parts drawn with the same ones.
std::unique_ptr<PictureProtocol> make_sixel_protocol(SixelAllocate allocate = nullptr);

// Sixteen registers where the terminal does not say how many it has.
inline constexpr int default_sixel_registers = 16;

// The bytes that show `scaled` at `place`: the cursor moved to the place's
// cell, then the sixels.
std::string encode_sixel(const vga::IndexedImage& scaled, const PicturePlace& place);

// The bytes that show `rect` of the picture shown at `place`: the cursor
// moved to the cell of the rectangle's corner, then its sixels. The corner
// lies a whole number of cells from the picture's (sixels start on a cell's
// corner). An exact picture is encoded at its native width, each column
// drawn across the terminal columns that show it (sixel_bands.h).
// `registers`: how many the terminal has, 0 when it did not say. Throws PictureError when the rectangle cannot be encoded.
std::string encode_sixel_part(const ScaledPicture& picture, scaling::Rect rect, const PicturePlace& place,
                              scaling::Size cell, int registers, SixelAllocate allocate = nullptr);

}  // namespace torveld::platform::terminal
