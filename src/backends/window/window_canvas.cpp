#include "backends/window/window_canvas.h"

#include <cstring>
#include <utility>

#include "pc/vga/picture_diff.h"
#include "scaling/coverage_scale.h"
#include "pc/vga/rasterise.h"

namespace torveld::platform::window {

namespace {

using scaling::Rect;
using scaling::Size;

// Whether the surface takes the scaler's words as they are: 32 bits a pixel,
// red, green and blue from the top byte down.
bool takes_words(const SDL_Surface* surface) {
    const std::uint32_t format = surface->format->format;
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

SDL_Rect to_sdl(Rect r) { return {r.x, r.y, r.width_px, r.height_px}; }

Rect moved(Rect r, Rect by) { return {r.x + by.x, r.y + by.y, r.width_px, r.height_px}; }

// Has `write(words, pitch_px)` fill the rectangle `at` of the surface with
// the scaler's words: straight in where the surface takes them, else through
// a block converted to the surface's format.
template <class Write>
void write_block(SDL_Surface* surface, Rect at, Write&& write) {
    if (at.width_px <= 0 || at.height_px <= 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* target = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(at.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(at.x) * surface->format->BytesPerPixel;
    if (takes_words(surface)) {
        write(reinterpret_cast<std::uint32_t*>(target), static_cast<std::size_t>(surface->pitch) / sizeof(std::uint32_t));
    } else {
        std::vector<std::uint32_t> block(static_cast<std::size_t>(at.width_px) * static_cast<std::size_t>(at.height_px));
        write(block.data(), static_cast<std::size_t>(at.width_px));
        SDL_ConvertPixels(at.width_px, at.height_px, SDL_PIXELFORMAT_ARGB8888, block.data(),
                          at.width_px * static_cast<int>(sizeof(std::uint32_t)), surface->format->format, target,
                          surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

// The part `part` of the picture scaled to the place, drawn where it goes.
void scale_part(SDL_Surface* surface, const vga::IndexedImage& picture, Rect place, Rect part) {
    write_block(surface, moved(part, place), [&](std::uint32_t* words, std::size_t pitch_px) {
        scaling::scale_covering(picture, {place.width_px, place.height_px}, part, words, pitch_px);
    });
}

}  // namespace

const vga::IndexedImage& WindowCanvas::picture(const Frame& frame, bool blink_visible) {
    if (pictures_.generation != frame.generation) {
        pictures_ = Pictures{};
        pictures_.generation = frame.generation;
    }
    std::optional<vga::IndexedImage>& phase = pictures_.phases[blink_visible ? 1 : 0];
    if (!phase) phase = vga::render_frame(frame, blink_visible);
    return *phase;
}

void WindowCanvas::draw(SDL_Window* window, const Frame& frame, bool blink_visible, bool keep_aspect) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        shown_.valid = false;
        return;
    }
    const Size size{surface->w, surface->h};
    const Size native = scaling::native_size(frame);
    const Rect place = scaling::page_rect(size, native, keep_aspect);
    const bool same_place = shown_.valid && shown_.surface == size && shown_.place == place;
    if (same_place && shown_.generation == frame.generation) {
        if (shown_.blink_visible != blink_visible) {
            if (!pictures_.patched || pictures_.patched_place != place) make_patches(frame);
            put_patches(window, surface, blink_visible);
        }
        shown_.blink_visible = blink_visible;
        return;
    }
    if (same_place && pictures_.generation == shown_.generation &&
        pictures_.phases[shown_.blink_visible ? 1 : 0]) {
        catch_up(surface);
        // The picture shown is kept until the new one is compared with it.
        const vga::IndexedImage before = std::move(*pictures_.phases[shown_.blink_visible ? 1 : 0]);
        draw_change(window, surface, before, picture(frame, blink_visible));
    } else {
        draw_whole(window, surface, picture(frame, blink_visible), place);
    }
    shown_ = {true, size, place, frame.generation, blink_visible};
    surface_blink_visible_ = blink_visible;
    surface->userdata = mark();
}

void WindowCanvas::draw_whole(SDL_Window* window, SDL_Surface* surface, const vga::IndexedImage& picture,
                              Rect place) {
    // Black around the page, not under it.
    const int below = place.y + place.height_px;
    const int right = place.x + place.width_px;
    const std::array<SDL_Rect, 4> borders{{{0, 0, surface->w, place.y},
                                           {0, below, surface->w, surface->h - below},
                                           {0, place.y, place.x, place.height_px},
                                           {right, place.y, surface->w - right, place.height_px}}};
    SDL_FillRects(surface, borders.data(), static_cast<int>(borders.size()), SDL_MapRGB(surface->format, 0, 0, 0));
    scale_part(surface, picture, place, {0, 0, place.width_px, place.height_px});
    SDL_UpdateWindowSurface(window);
}

void WindowCanvas::draw_change(SDL_Window* window, SDL_Surface* surface, const vga::IndexedImage& before,
                               const vga::IndexedImage& after) {
    const Rect changed = vga::changed_within(before, after, {0, 0, after.width_px, after.height_px});
    if (changed.width_px == 0) return;
    const Rect part = scaling::covered_part({after.width_px, after.height_px},
                                            {shown_.place.width_px, shown_.place.height_px}, changed);
    scale_part(surface, after, shown_.place, part);
    const SDL_Rect at = to_sdl(moved(part, shown_.place));
    SDL_UpdateWindowSurfaceRects(window, &at, 1);
}

// The blinking characters of both phases, scaled for the page's place: the
// parts of the page that differ between the phases, each phase's words.
void WindowCanvas::make_patches(const Frame& frame) {
    const vga::IndexedImage& hidden = picture(frame, false);
    const vga::IndexedImage& visible = picture(frame, true);
    const Rect place = shown_.place;
    const Size size{place.width_px, place.height_px};
    pictures_.parts.clear();
    for (std::vector<std::uint32_t>& words : pictures_.part_words) words.clear();
    for (const Rect run : vga::blinking_runs(frame, frame.cell_height_px)) {
        const Rect changed = vga::changed_within(hidden, visible, run);
        if (changed.width_px == 0) continue;
        const Rect part = scaling::covered_part({visible.width_px, visible.height_px}, size, changed);
        if (part.width_px == 0) continue;
        pictures_.parts.push_back(moved(part, place));
        for (std::size_t phase = 0; phase < 2; ++phase) {
            std::vector<std::uint32_t>& words = pictures_.part_words[phase];
            const std::size_t at = words.size();
            words.resize(at + static_cast<std::size_t>(part.width_px) * static_cast<std::size_t>(part.height_px));
            scaling::scale_covering(phase == 0 ? hidden : visible, size, part, words.data() + at,
                                    static_cast<std::size_t>(part.width_px));
        }
    }
    pictures_.patched = true;
    pictures_.patched_place = place;
    pictures_.stored = store_ && store_->keep(pictures_.parts, pictures_.part_words);
}

void WindowCanvas::put_patches(SDL_Window* window, SDL_Surface* surface, bool blink_visible) {
    if (pictures_.stored) {
        store_->put(blink_visible);
        return;
    }
    write_patches(surface, blink_visible);
    std::vector<SDL_Rect> rects;
    rects.reserve(pictures_.parts.size());
    for (const Rect part : pictures_.parts) rects.push_back(to_sdl(part));
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
}

// The phase's patches written into the surface, not put.
void WindowCanvas::write_patches(SDL_Surface* surface, bool blink_visible) {
    const std::vector<std::uint32_t>& words = pictures_.part_words[blink_visible ? 1 : 0];
    std::size_t at = 0;
    for (const Rect part : pictures_.parts) {
        write_block(surface, part, [&](std::uint32_t* target, std::size_t pitch_px) {
            for (int y = 0; y < part.height_px; ++y) {
                std::memcpy(target + static_cast<std::size_t>(y) * pitch_px,
                            words.data() + at + static_cast<std::size_t>(y) * static_cast<std::size_t>(part.width_px),
                            static_cast<std::size_t>(part.width_px) * sizeof(std::uint32_t));
            }
        });
        at += static_cast<std::size_t>(part.width_px) * static_cast<std::size_t>(part.height_px);
    }
    surface_blink_visible_ = blink_visible;
}

// Where the store put the blink turns, the surface still holds the phase it
// was drawn in: it is given the phase shown before any of it is put again.
void WindowCanvas::catch_up(SDL_Surface* surface) {
    if (!shown_.valid || !pictures_.patched || pictures_.generation != shown_.generation ||
        pictures_.patched_place != shown_.place || surface_blink_visible_ == shown_.blink_visible) {
        return;
    }
    write_patches(surface, shown_.blink_visible);
}

void WindowCanvas::use_store(std::unique_ptr<PatchStore> store) {
    store_ = std::move(store);
    pictures_.stored = false;
    pictures_.patched = false;
}

void WindowCanvas::abandon_store() {
    if (store_) store_->abandon();
}

void WindowCanvas::draw_blank(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    shown_.valid = false;
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
}

void WindowCanvas::forget() { shown_.valid = false; }

bool WindowCanvas::still_drawn(SDL_Window* window) const {
    if (!shown_.valid) return false;
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    return surface != nullptr && surface->userdata == mark() && Size{surface->w, surface->h} == shown_.surface;
}

bool WindowCanvas::repaint(SDL_Window* window) {
    if (!shown_.valid) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->userdata != mark() || Size{surface->w, surface->h} != shown_.surface) {
        shown_.valid = false;
        return false;
    }
    catch_up(surface);
    SDL_UpdateWindowSurface(window);
    return true;
}

}  // namespace torveld::platform::window
