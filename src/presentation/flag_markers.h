// The twenty flags over the map: where each goes and which of the two designs
// it has come from the random-number sequence.
#pragma once

#include "services/services.h"

namespace torveld {

inline constexpr int flag_marker_count = 20;

enum class FlagKind { canton_and_stripes = 1, diagonal_cross = 2 };

struct FlagMarker {
    int x_px;  // centre, a multiple of 20 from 40 to 420
    int y_px;  // centre, a multiple of 20 from 40 to 320
    FlagKind kind;
};

// Draws the next two or three values from the generator and makes a flag of
// them: two when the flag lies in the lower part of the map, three otherwise.
FlagMarker choose_flag_marker(Random& random);

// Draws the 17 x 13 flag centred on its point.
void draw_flag_marker(Drawing& drawing, const FlagMarker& flag);

}  // namespace torveld
