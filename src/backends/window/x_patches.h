// The blinking characters' patches kept by the X server itself: both blink
// phases' patches are sent once, into two pixmaps of the window's server, and
// a blink turn is then one copy request a patch within the server, so the
// window copies nothing and sends no pixels however large its scale.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "scaling/picture_geometry.h"

namespace torveld::platform::window {

// Where a blink turn's patches are put from, when not from the window's own
// surface.
class PatchStore {
public:
    virtual ~PatchStore() = default;
    // Keeps `parts` (rectangles of the window) with each phase's words for
    // them, one part after another, row by row. False when it cannot keep
    // them: then the surface puts them.
    virtual bool keep(const std::vector<scaling::Rect>& parts,
                      const std::array<std::vector<std::uint32_t>, 2>& words) = 0;
    // Puts the phase's patches kept last on the window.
    virtual void put(bool blink_visible) = 0;
    // The connection broke: what the server kept is let go of with it.
    virtual void abandon() = 0;
};

// The X server's store for `window`, or null where the window is not on X11
// or its visual does not take the words as they are (32 bits a pixel, red,
// green and blue from the top byte down).
std::unique_ptr<PatchStore> x_patch_store(SDL_Window* window);

}  // namespace torveld::platform::window
