#include "backends/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "host/local_clock.h"
#include "scaling/picture_geometry.h"
#include "pc/vga/blink_clock.h"
#include "pc/vga/picture_diff.h"
#include "pc/vga/rasterise.h"
#include "platform/wait_in_parts.h"
#include "backends/web/web_host.h"
#include "backends/web/web_keys.h"

namespace torveld::platform::web {

namespace {

// The longest code and key text a key event brings: "NumpadMultiply" and one
// character of up to four bytes fit well.
constexpr int event_text_size = 32;

// The pixels of the text screen's picture that blinking characters take, as
// a rectangle; empty (width 0) when nothing blinks.
scaling::Rect blinking_rect(const Frame& frame, const vga::IndexedImage& picture) {
    if (!frame.is_text()) return {};
    return vga::blinking_bounds(frame, picture.height_px / frame.rows);
}

// The picture as the canvas takes it, RGBA and opaque, into `rgba`. Each
// pixel is one 4-byte copy of its colour's bytes: the first frame is made by
// the browser's quick first compilation of the wasm, which does not combine
// byte stores for us.
void to_rgba(const vga::IndexedImage& image, std::vector<std::uint8_t>& rgba) {
    std::array<std::array<std::uint8_t, 4>, 16> colours{};
    for (std::size_t c = 0; c < colours.size(); ++c) {
        const Rgb rgb = image.palette[c];
        colours[c] = {rgb.r, rgb.g, rgb.b, 255};
    }
    rgba.resize(image.pixels.size() * 4);
    std::uint8_t* out = rgba.data();
    for (const std::uint8_t pixel : image.pixels) {
        std::memcpy(out, colours[pixel & 0x0F].data(), 4);
        out += 4;
    }
}

}  // namespace

void WebPlatform::open() {
    state_ = WebState{};
    state_.opened_ms = emscripten_get_now();
    torveld_host_open();
}

double WebPlatform::elapsed_ms() const { return std::max(0.0, emscripten_get_now() - state_.opened_ms); }

void WebPlatform::present(const Frame& frame) {
    if (state_.have_frame && frame.generation == state_.shown_generation) return;
    const vga::IndexedImage visible = vga::render_frame(frame, true);
    to_rgba(visible, state_.visible_rgba);
    const scaling::Rect blinking = blinking_rect(frame, visible);
    state_.blinks = blinking.width_px > 0;
    // A screen without blinking characters looks the same in both phases and
    // is kept in one.
    state_.hidden_to_draw.reset();
    if (state_.blinks) state_.hidden_to_draw = frame;
    torveld_host_set_screen(visible.width_px, visible.height_px, blinking.x, blinking.y, blinking.width_px,
                            blinking.height_px);
    state_.shown_generation = frame.generation;
    state_.have_frame = true;
    // The picture's size may have changed with the mode.
    torveld_fit_picture();
    show_phase(!state_.blinks || vga::blink_visible(static_cast<std::uint64_t>(elapsed_ms())), true);
}

void WebPlatform::show_phase(bool blink_visible, bool whole) {
    if (!blink_visible && state_.hidden_to_draw) {
        to_rgba(vga::render_frame(*state_.hidden_to_draw, false), state_.hidden_rgba);
        state_.hidden_to_draw.reset();
    }
    const std::vector<std::uint8_t>& phase = blink_visible || !state_.blinks ? state_.visible_rgba : state_.hidden_rgba;
    torveld_host_show(phase.data(), whole ? 1 : 0);
    state_.shown_blink_visible = blink_visible;
}

void WebPlatform::show_blink_turn() {
    if (!state_.blinks) return;
    const bool visible = vga::blink_visible(static_cast<std::uint64_t>(elapsed_ms()));
    if (visible != state_.shown_blink_visible) show_phase(visible, false);
}

bool WebPlatform::take_keys(KeyQueue& keys) {
    bool any = false;
    char code[event_text_size];
    char key[event_text_size];
    for (;;) {
        const int modifiers = torveld_host_take_key(code, sizeof code, key, sizeof key);
        if (modifiers < 0) return any;
        any = true;
        if (const auto press = translate_web_key(code, key, modifiers)) keys.push(*press);
    }
}

void WebPlatform::pump(KeyQueue& keys, int timeout_ms) {
    const bool had_keys = take_keys(keys);
    show_blink_turn();
    if (had_keys || timeout_ms == 0) return;
    // Wake for the next blink turn too, so that blinking goes on while the
    // show waits. The steady clock is the page's own (performance.now()).
    wait_in_parts(
        timeout_ms, [] { return std::chrono::steady_clock::now(); },
        [this] {
            return state_.blinks ? static_cast<int>(vga::ms_to_next_blink(static_cast<std::uint64_t>(elapsed_ms())))
                                 : -1;
        },
        [this, &keys](int wait_ms) { return wait_part(keys, wait_ms); });
}

bool WebPlatform::wait_part(KeyQueue& keys, int wait_ms) {
    const int woke_by = torveld_host_wait(wait_ms);
    show_blink_turn();
    if (woke_by == woke_by_key) {
        take_keys(keys);
        return true;
    }
    // A resize is the page's to follow; the wait goes on.
    if (woke_by == woke_by_resize) torveld_fit_picture();
    return false;
}

TimeOfDay WebPlatform::time_of_day() { return host::local_time_of_day(); }

void WebPlatform::close() {
    // The canvas keeps the last screen: the page is the display, and there is
    // nothing under it to give back.
}

void WebPlatform::announce_pause(int number, bool waiting) { torveld_host_pause(number, waiting ? 1 : 0); }

void WebPlatform::announce_text(const std::string& new_lines, const std::string& page_lines) {
    torveld_host_text(new_lines.c_str(), page_lines.c_str());
}

void WebPlatform::keep_final_screen() { torveld_host_final_screen(); }

void WebPlatform::announce_end(int status) { torveld_host_ended(status); }

}  // namespace torveld::platform::web

extern "C" EMSCRIPTEN_KEEPALIVE void torveld_fit_picture() {
    // The browser scales the canvas, and a phone's screen has no room to
    // spare: the picture takes all the room it has at 4:3.
    const torveld::scaling::Size place = torveld::scaling::largest_picture(
        {torveld_host_room_width_px(), torveld_host_room_height_px()},
        {torveld_host_picture_width_px(), torveld_host_picture_height_px()}, true);
    torveld_host_place(place.width_px, place.height_px);
}
