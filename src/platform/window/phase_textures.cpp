#include "platform/window/phase_textures.h"

#include <cstring>

#include "pc/scaling/nearest_scale.h"
#include "pc/vga/rasterise.h"

namespace torveld::platform::window {

namespace {

// The picture is scaled as the renderer would scale it itself.
scaling::Sampling renderer_sampling(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr && std::strcmp(info.name, "software") == 0) {
        return scaling::Sampling::fixed_point_steps;
    }
    return scaling::Sampling::exact_centre;
}

}  // namespace

void PhaseTextures::draw(SDL_Renderer* renderer, const Frame& frame, bool blink_visible, scaling::Rect place) {
    Phase& phase = phases_[blink_visible ? 1 : 0];
    const scaling::Size place_size{place.width_px, place.height_px};
    if (!phase.built || phase.generation != frame.generation || phase.place_size != place_size) {
        build(phase, renderer, frame, blink_visible, place_size);
    }
    if (!phase.built) return;
    const SDL_Rect destination{place.x, place.y, place.width_px, place.height_px};
    SDL_RenderCopy(renderer, phase.texture.get(), nullptr, &destination);
}

void PhaseTextures::forget() {
    for (Phase& phase : phases_) phase = Phase{};
}

void PhaseTextures::build(Phase& phase, SDL_Renderer* renderer, const Frame& frame, bool blink_visible,
                          scaling::Size place_size) {
    phase.built = false;
    const vga::IndexedImage image = vga::render_frame(frame, blink_visible);
    // A renderer that cannot hold a texture the size of the place (beyond
    // its largest) gets the picture at its native size and scales it itself.
    if (!make_texture(phase, renderer, place_size) &&
        !make_texture(phase, renderer, {image.width_px, image.height_px})) {
        return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(phase.texture.get(), nullptr, &pixels, &pitch) != 0) return;
    scaling::scale_nearest(image, phase.texture_size, renderer_sampling(renderer), static_cast<std::uint32_t*>(pixels),
                  static_cast<std::size_t>(pitch) / sizeof(std::uint32_t));
    SDL_UnlockTexture(phase.texture.get());
    phase.built = true;
    phase.generation = frame.generation;
    phase.place_size = place_size;
}

// Keeps the phase's texture when it has the size already.
bool PhaseTextures::make_texture(Phase& phase, SDL_Renderer* renderer, scaling::Size size) {
    if (phase.texture && phase.texture_size == size) return true;
    phase.texture.reset();
    if (size.width_px <= 0 || size.height_px <= 0) return false;
    // No alpha channel: the copy to the window is a plain one, never a blend.
    phase.texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                          size.width_px, size.height_px));
    if (!phase.texture) return false;
    SDL_SetTextureBlendMode(phase.texture.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(phase.texture.get(), SDL_ScaleModeNearest);
    phase.texture_size = size;
    return true;
}

}  // namespace torveld::platform::window
