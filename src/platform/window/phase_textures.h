// The picture as the window shows it: one texture per blink phase, each
// already scaled by us to its place in the window, so that a blink turn is a
// plain copy of the other texture and nothing is rendered or scaled again.
// A texture is built when its phase is first shown, and again only when the
// frame or the picture's place in the window changes.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

#include "pc/scaling/picture_geometry.h"
#include "platform/frame.h"

namespace torveld::platform::window {

class PhaseTextures {
public:
    // Copies the frame's picture in the given blink phase to `place` in the
    // renderer's output, building its texture first when needed. Nothing is
    // drawn when no texture can be made.
    void draw(SDL_Renderer* renderer, const Frame& frame, bool blink_visible, scaling::Rect place);

    // Drops every texture, for a renderer that lost them with its device.
    void forget();

private:
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };
    struct Phase {
        std::unique_ptr<SDL_Texture, TextureDeleter> texture;
        scaling::Size texture_size;          // as made: the place's size, or the native one
        bool built = false;         // holds the picture below
        std::uint64_t generation = 0;
        scaling::Size place_size;
    };

    void build(Phase& phase, SDL_Renderer* renderer, const Frame& frame, bool blink_visible, scaling::Size place_size);
    bool make_texture(Phase& phase, SDL_Renderer* renderer, scaling::Size size);

    std::array<Phase, 2> phases_;  // [0]: blinking characters hidden, [1]: shown
};

}  // namespace torveld::platform::window
