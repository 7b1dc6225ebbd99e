// The show's picture as the window draws it: by the window itself, into the
// window's surface (SDL's frame buffer of the window, on X11 memory shared
// with the server), scaled by coverage (scaling/coverage_scale.h) to the
// page's place (scaling/picture_geometry.h's page_rect), and put on the
// screen only where it changed:
//   - a new screen puts the rectangle in which it differs from the one shown;
//   - a blink turn puts only the blinking characters, copied from patches
//     scaled once for each phase of the screen;
//   - only a new size of the window or of the page's place draws it whole.
// So a blink turn costs the same small copy whatever the window's size. With
// a PatchStore (the X server's), a blink turn copies nothing itself: the
// store puts the patches it was given once, and the surface catches up with
// the phase shown only before it is put on the screen again.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "backends/window/x_patches.h"
#include "scaling/picture_geometry.h"
#include "pc/vga/image.h"
#include "platform/frame.h"

namespace torveld::platform::window {

class WindowCanvas {
public:
    // Shows `frame` in the given blink phase in `window`, the page where
    // page_rect puts it for the window's size, black around it. Nothing is
    // shown when the window has no surface to draw on.
    void draw(SDL_Window* window, const Frame& frame, bool blink_visible, bool keep_aspect);

    // Shows the window black, before the first frame.
    void draw_blank(SDL_Window* window);

    // The window's surface changed (a new size): the next draw draws whole.
    void forget();

    // Whether the window's surface is still the one last drawn into, of the
    // size it was drawn at, and so still holds the drawing: SDL makes the
    // surface anew after each change of size it is told of, even one to the
    // size it had (as when the size asked for before the first drawing is
    // told afterwards), and a surface made anew holds nothing. Marks the
    // surfaces drawn into through their userdata, which SDL leaves empty.
    [[nodiscard]] bool still_drawn(SDL_Window* window) const;

    // Puts what is drawn on the screen again, where the server lost it (the
    // window was covered), without drawing anything anew. False when there is
    // nothing of the window's present size to put: then draw.
    bool repaint(SDL_Window* window);

    // Blink turns are put from `store` from now on (null: from the surface).
    void use_store(std::unique_ptr<PatchStore> store);

    // The display's connection broke: the store asks nothing more of it.
    void abandon_store();

private:
    // What the window's surface holds.
    struct Shown {
        bool valid = false;
        scaling::Size surface;
        scaling::Rect place;
        std::uint64_t generation = 0;
        bool blink_visible = true;
    };
    // The frame's picture in each blink phase, rendered when first needed;
    // with the blink patches scaled for the place they were made for.
    struct Pictures {
        std::uint64_t generation = 0;
        std::array<std::optional<vga::IndexedImage>, 2> phases;  // [0]: blinking characters hidden
        bool patched = false;
        scaling::Rect patched_place;
        std::vector<scaling::Rect> parts;                      // in the surface
        std::array<std::vector<std::uint32_t>, 2> part_words;  // each phase's parts, one after another
        bool stored = false;                                   // the store keeps them
    };

    // What marks a surface this canvas drew into.
    [[nodiscard]] void* mark() const { return const_cast<Shown*>(&shown_); }
    const vga::IndexedImage& picture(const Frame& frame, bool blink_visible);
    void draw_whole(SDL_Window* window, SDL_Surface* surface, const vga::IndexedImage& picture, scaling::Rect place);
    void draw_change(SDL_Window* window, SDL_Surface* surface, const vga::IndexedImage& before,
                     const vga::IndexedImage& after);
    void make_patches(const Frame& frame);
    void put_patches(SDL_Window* window, SDL_Surface* surface, bool blink_visible);
    void write_patches(SDL_Surface* surface, bool blink_visible);
    void catch_up(SDL_Surface* surface);

    Shown shown_;
    Pictures pictures_;
    std::unique_ptr<PatchStore> store_;
    bool surface_blink_visible_ = true;  // the phase the surface holds where the patches go
};

}  // namespace torveld::platform::window
