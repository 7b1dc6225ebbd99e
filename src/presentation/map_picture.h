// The map picture's steps, one service call each, so that the picture can be
// drawn up to a given step (the tests look at the screen in between).
#pragma once

#include "services/services.h"

namespace torveld {

inline constexpr int map_picture_step_count = 70;

// Runs steps 1 to last_step of the map picture, in order. The flags, drawn
// after the last step, are not among them.
void draw_map_picture_steps(Services& sv, int last_step);

}  // namespace torveld
