// A sixel picture made wider by repeating its columns, without encoding it
// again: each run of sixels is lengthened to the columns it stands for. A
// picture shown at several terminal columns per screen column is encoded at
// its native width and widened, which costs a fraction of encoding every
// column, and draws the same pixels.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace torveld::platform::terminal {

// `sixels`, one DCS sixel string as libsixel writes it (its raster
// attributes first, then the colour registers, then the bands), with column
// i shown counts[i] times (each at least 1): the width in its raster
// attributes is the sum of the counts. Appended to `out`. Throws
// PictureError when a band is longer than the counts or the string is not
// one that libsixel writes.
void append_widened_sixels(std::string& out, std::string_view sixels, std::span<const int> counts);

}  // namespace torveld::platform::terminal
