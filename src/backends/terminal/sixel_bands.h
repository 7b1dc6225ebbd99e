// One sixel picture written band by band by our own encoder, for pixels that
// are register numbers already (nothing to choose or approximate). Each band
// of six rows is read column by column: a column equal to the one before it
// (most of a scaled picture) only lengthens the runs already open, so the
// work is one pass over the pixels and the bytes written. A column may stand
// for several terminal columns (`counts`), so that a picture shown at a
// whole scale across is encoded at its native width and drawn wider by
// longer runs.
//
// Its working memory (a run list of one band) comes from the caller's
// SixelAllocate, as libsixel's did, so that a test can make it fail.
#pragma once

#include <span>
#include <string>

#include "backends/terminal/sixel_image.h"

namespace torveld::platform::terminal {

// Appends the picture's DCS string to `out`: the raster attributes (1:1
// pixels, the widened width), the registers its pixels use, in whole
// percentages as sixels hold them, then the bands. counts[x] (each at least
// 1) is how many terminal columns show column x of the image; empty: one
// each. Throws PictureError when the image is not whole (sixel_image.h),
// when the counts do not match its width, or when memory runs out; `out`
// then holds what it held before.
void append_sixel_bands(std::string& out, const SixelImage& image, std::span<const int> counts = {},
                        SixelAllocate allocate = nullptr);

}  // namespace torveld::platform::terminal
