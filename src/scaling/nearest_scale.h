// Nearest sampling: which picture pixel each pixel of a scaled picture takes,
// exact in integers. The terminal's pictures scaled by nearest sampling
// (scale_picture) take their pixels through it.
#pragma once

#include <vector>

#include "scaling/picture_geometry.h"

namespace torveld::scaling {

// For each of `destination_px` window pixels along one axis, the picture pixel
// under its centre, out of `source_px`, worked out exactly in integers. With
// no source pixels every entry is 0.
std::vector<int> nearest_sources(int source_px, int destination_px);

}  // namespace torveld::scaling
