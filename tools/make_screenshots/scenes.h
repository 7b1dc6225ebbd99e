// The two screenshots of the advertised game, each drawn at the top left of a
// cleared mode-9 screen.
#pragma once

#include "painter.h"

namespace torveld::screenshots {

// A skirmish under way: two squads among woods, fields, walls, a river and a
// village, with the selected soldier's panel and the status bar.
inline constexpr int battle_width_px = 639;
inline constexpr int battle_height_px = 90;
void draw_battle_scene(Painter& p);

// The scenario editor: the menu bar, a map of terrain tiles on its grid with
// units placed, and the palette of terrain tiles.
inline constexpr int editor_width_px = 639;
inline constexpr int editor_height_px = 89;
void draw_editor_scene(Painter& p);

// Sprites both pictures use.
extern const Sprite tree_sprite;
extern const Sprite blue_soldier_sprite;
extern const Sprite red_soldier_sprite;

}  // namespace torveld::screenshots
