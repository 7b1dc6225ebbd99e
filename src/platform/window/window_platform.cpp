// The window back end over SDL2: one window showing the screen scaled into it
// with nearest sampling, from a texture per blink phase (see phase_textures.h).
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/local_clock.h"
#include "pc/charset/cp437.h"
#include "pc/codecs/png.h"
#include "pc/scaling/picture_geometry.h"
#include "pc/vga/blink_clock.h"
#include "pc/vga/rasterise.h"
#include "platform/open_or_give_back.h"
#include "platform/platform_error.h"
#include "platform/wait_in_parts.h"
#include "platform/window/console_streams.h"
#include "platform/window/display_server.h"
#include "platform/window/interrupt_keys.h"
#include "platform/window/key_translation.h"
#include "platform/window/phase_textures.h"
#include "platform/window/screen_file.h"
#include "platform/window/window_manager.h"
#include "platform/window/window_platform.h"

namespace torveld::platform {

namespace {

using scaling::Rect;
using scaling::Size;

constexpr const char* window_title = "torveld";
constexpr std::uint8_t ctrl_c = 3;

// The pictures of the three modes, to choose a window that fits them all.
constexpr std::array<Size, 3> mode_pictures{{{720, 400}, {640, 480}, {640, 350}}};
constexpr Size first_picture = mode_pictures[0];
// Room left on the desktop for the window's title bar and frame while the
// window manager has not yet told their size.
constexpr int decoration_allowance_px = 64;
constexpr std::uint32_t error_pause_ms = 50;

// The display servers named in the environment, as SDL video drivers. SDL
// alone would fall back to drawing off screen, where nobody sees the window.
std::string display_servers() {
    std::string drivers;
    if (environment_names("DISPLAY")) drivers = "x11";
    if (environment_names("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

// Whether SDL may look for a display: a server is named, or the user chose
// an SDL video driver of their own.
bool choose_video_drivers() {
    if (environment_names("SDL_VIDEODRIVER")) return true;
    const std::string drivers = display_servers();
    if (drivers.empty()) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    return true;
}

void set_hints() {
    // Ctrl+C is a key of the show; SDL must not turn SIGINT into a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, window_title);
}

// SDL's own software renderer, drawing straight into the window's frame
// buffer, unless the user asks for another: the show redraws only on a change
// or a blink turn, a few times a second, so a GPU driver buys nothing and
// costs tens of MiB and a dozen threads (more where its GL is done on the CPU).
SDL_Renderer* make_renderer(SDL_Window* window) {
    if (environment_names("SDL_RENDER_DRIVER")) return SDL_CreateRenderer(window, -1, 0);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// Starts SDL's video on the display server the environment names; the
// reason when it cannot, else empty.
std::string start_video() {
    if (!choose_video_drivers()) return no_display_server_reason;
    set_hints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return std::string("no display server can be reached for a window (") + SDL_GetError() + ")";
    }
    return {};
}

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

// Everything the window back end keeps from open() to close(), which puts it
// back as it was made. The window comes before its renderer and the renderer
// before its textures, which close() lets go of in the opposite order.
struct WindowState {
    bool video_started = false;
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
    window::PhaseTextures textures;
    std::unique_ptr<window::InterruptKeys> interrupts;
    std::uint32_t interrupt_event = 0;
    std::uint64_t opened_ms = 0;   // the blink clock's start

    std::optional<Frame> frame;    // the last frame presented
    bool blinks = false;           // whether that frame has blinking characters
    Size picture = first_picture;  // its native size
    bool shown_blink_visible = true;
    int scale = 1;
    Size requested_size;           // the window size last asked for
    bool user_sized = false;       // the window was resized by hand: keep its size
    bool drop_text = false;        // the next text event belongs to a key already handled
    bool managed = true;           // a window manager frames, places and fills the screen with the window
    bool own_full_screen = false;  // the window covers the screen by itself, with no window manager to do it
    bool frame_settled = false;    // the window was fitted to its real frame, once the window manager told it
    bool refit_after_full_screen = false;  // fit the window anew once it is back from full screen
    Rect before_full_screen;       // where it was before that
};

class WindowPlatform final : public Platform {
public:
    explicit WindowPlatform(const WindowOptions& options)
        : options_(options),
          input_is_console_(window::counts_as_console(STDIN_FILENO)),
          output_is_console_(window::counts_as_console(STDOUT_FILENO)) {}
    ~WindowPlatform() override { close(); }
    WindowPlatform(const WindowPlatform&) = delete;
    WindowPlatform& operator=(const WindowPlatform&) = delete;

    void open() override;
    void present(const Frame& frame) override;
    void pump(KeyQueue& keys, int timeout_ms) override;
    TimeOfDay time_of_day() override;
    [[nodiscard]] bool standard_input_is_console() const override { return input_is_console_; }
    [[nodiscard]] bool standard_output_is_console() const override { return output_is_console_; }
    void close() override;

private:
    void take_over();
    [[nodiscard]] std::uint64_t elapsed_ms() const { return SDL_GetTicks64() - state_.opened_ms; }
    [[nodiscard]] bool full_screen() const;
    int choose_scale() const;
    [[nodiscard]] Rect client_area() const;
    [[nodiscard]] Size room() const;
    [[nodiscard]] Size fitted(Size picture) const;
    void place(Size size);

    bool take_waiting_events(KeyQueue& keys);
    bool wait_part(KeyQueue& keys, int wait_ms);
    void handle(const SDL_Event& event, KeyQueue& keys);
    void handle_key_down(const SDL_KeyboardEvent& event, KeyQueue& keys);
    void handle_text(const char* utf8, KeyQueue& keys);
    void handle_window_event(const SDL_WindowEvent& event);
    void show_blink_turn();
    void show();
    void follow_mode(Size picture);
    void toggle_full_screen();
    void toggle_own_full_screen();
    void settle_frame();
    void save_screen();

    // Fixed when the back end is made.
    const WindowOptions options_;
    const bool input_is_console_;
    const bool output_is_console_;
    WindowState state_;
};

void WindowPlatform::open() {
    if (state_.video_started) return;
    open_or_give_back("cannot open a window", [this] { take_over(); }, [this] { close(); });
}

void WindowPlatform::take_over() {
    if (const std::string why = start_video(); !why.empty()) throw PlatformError(why);
    state_.video_started = true;
    // Made hidden, so that it is shown only once it has a size and place
    // that fit the desktop it is on.
    state_.window.reset(SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         first_picture.width_px, first_picture.height_px,
                                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!state_.window) throw PlatformError(std::string("cannot open a window: ") + SDL_GetError());
    SDL_Window* window = state_.window.get();
    state_.managed = window::has_window_manager(window);
    state_.scale = choose_scale();
    state_.requested_size = fitted(first_picture);
    const Rect area = client_area();
    SDL_SetWindowSize(window, state_.requested_size.width_px, state_.requested_size.height_px);
    SDL_SetWindowPosition(window, area.x + (area.width_px - state_.requested_size.width_px) / 2,
                          area.y + (area.height_px - state_.requested_size.height_px) / 2);
    SDL_ShowWindow(window);
    state_.renderer.reset(make_renderer(window));
    if (!state_.renderer) throw PlatformError(std::string("cannot draw in the window: ") + SDL_GetError());
    if (!charset::cp437_available()) {
        throw PlatformError("cannot read typed text as code page 437: iconv has no CP437 conversion");
    }
    state_.interrupt_event = SDL_RegisterEvents(1);
    if (state_.interrupt_event != static_cast<std::uint32_t>(-1)) {
        state_.interrupts = std::make_unique<window::InterruptKeys>(state_.interrupt_event);
    }
    SDL_StartTextInput();
    state_.opened_ms = SDL_GetTicks64();
    show();
}

int WindowPlatform::choose_scale() const {
    if (options_.scale >= 1) return std::min(options_.scale, scaling::max_scale);
    int scale = scaling::max_scale;
    for (const Size picture : mode_pictures) {
        scale = std::min(scale, scaling::fitting_scale(picture, options_.keep_aspect, room()));
    }
    return scale;
}

// The part of the desktop the window's own area may take: the usable bounds
// of its display (without panels) less its frame.
Rect WindowPlatform::client_area() const {
    const int display = std::max(SDL_GetWindowDisplayIndex(state_.window.get()), 0);
    SDL_Rect usable{0, 0, first_picture.width_px, first_picture.height_px};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (state_.managed && (SDL_GetWindowBordersSize(state_.window.get(), &top, &left, &bottom, &right) != 0 ||
                     top + left + bottom + right == 0)) {
        // Framed, but the frame's size is not known yet.
        top = decoration_allowance_px;
        left = bottom = right = 0;
    }
    return {usable.x + left, usable.y + top, std::max(usable.w - left - right, 1), std::max(usable.h - top - bottom, 1)};
}

Size WindowPlatform::room() const {
    const Rect area = client_area();
    return {area.width_px, area.height_px};
}

// The window for a picture at the show's scale, or the largest smaller one
// that fits the desktop.
Size WindowPlatform::fitted(Size picture) const {
    return scaling::fitted_window_size(picture, options_.keep_aspect, state_.scale, room());
}

// Gives the window `size` and moves it as little as it takes to keep it
// whole on the desktop.
void WindowPlatform::place(Size size) {
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(state_.window.get(), &x, &y);
    const Rect kept = scaling::kept_within({x, y, size.width_px, size.height_px}, client_area());
    state_.requested_size = size;
    SDL_SetWindowSize(state_.window.get(), size.width_px, size.height_px);
    if (kept.x != x || kept.y != y) SDL_SetWindowPosition(state_.window.get(), kept.x, kept.y);
}

void WindowPlatform::present(const Frame& frame) {
    if (!state_.window) return;
    // The screen as it is already shown.
    if (state_.frame && state_.frame->generation == frame.generation) return;
    state_.frame = frame;
    state_.blinks = vga::frame_blinks(frame);
    const Size picture = scaling::native_size(frame);
    if (picture != state_.picture) {
        state_.picture = picture;
        follow_mode(picture);
    }
    show();
}

// A new mode gets the window of its own size at the same scale (or smaller,
// to fit the desktop), as a monitor follows the mode, unless the user has
// sized the window or it fills the screen.
void WindowPlatform::follow_mode(Size picture) {
    if (state_.user_sized || full_screen()) return;
    place(fitted(picture));
}

bool WindowPlatform::full_screen() const {
    return state_.own_full_screen ||
           (state_.window && (SDL_GetWindowFlags(state_.window.get()) & SDL_WINDOW_FULLSCREEN) != 0);
}

void WindowPlatform::show() {
    if (!state_.renderer) return;
    SDL_Renderer* r = state_.renderer.get();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (state_.frame) {
        // A screen without blinking characters looks the same in both
        // phases, and is kept in one.
        state_.shown_blink_visible = !state_.blinks || vga::blink_visible(elapsed_ms());
        // The drawable area in pixels, larger than the window's size on HiDPI.
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(r, &width, &height);
        const Rect place = scaling::picture_rect({width, height}, state_.picture, options_.keep_aspect);
        state_.textures.draw(r, *state_.frame, state_.shown_blink_visible, place);
    }
    SDL_RenderPresent(r);
}

void WindowPlatform::show_blink_turn() {
    if (state_.blinks && vga::blink_visible(elapsed_ms()) != state_.shown_blink_visible) show();
}

void WindowPlatform::pump(KeyQueue& keys, int timeout_ms) {
    if (!state_.window) return;
    const bool had_events = take_waiting_events(keys);
    settle_frame();
    show_blink_turn();
    if (had_events || timeout_ms == 0) return;
    // Wake for the next blink turn too, so that blinking goes on while the
    // show waits.
    wait_in_parts(
        timeout_ms, [] { return std::chrono::steady_clock::now(); },
        [this] { return state_.blinks ? static_cast<int>(vga::ms_to_next_blink(elapsed_ms())) : -1; },
        [this, &keys](int wait_ms) { return wait_part(keys, wait_ms); });
}

// One part of a wait: true when an event came, which ends it.
bool WindowPlatform::wait_part(KeyQueue& keys, int wait_ms) {
    SDL_Event event;
    // SDL takes a timeout of 0 as "do not wait" and -1 as "no limit".
    if (SDL_WaitEventTimeout(&event, wait_ms < 0 ? -1 : std::max(wait_ms, 1)) == 1) {
        handle(event, keys);
        take_waiting_events(keys);
        settle_frame();
        show_blink_turn();
        return true;
    }
    // A wait without limit ends only with an event; ending without one is
    // an error of the display, and a pause keeps the wait from spinning.
    if (wait_ms < 0) SDL_Delay(error_pause_ms);
    show_blink_turn();
    return false;
}

bool WindowPlatform::take_waiting_events(KeyQueue& keys) {
    bool any = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
        handle(event, keys);
        any = true;
    }
    return any;
}

void WindowPlatform::handle(const SDL_Event& event, KeyQueue& keys) {
    if (event.type == state_.interrupt_event) {
        keys.push({ctrl_c, 0});
        return;
    }
    switch (event.type) {
        case SDL_QUIT: throw StopRequested{};
        case SDL_KEYDOWN: handle_key_down(event.key, keys); return;
        case SDL_KEYUP: state_.drop_text = false; return;
        case SDL_TEXTINPUT: handle_text(event.text.text, keys); return;
        case SDL_WINDOWEVENT: handle_window_event(event.window); return;
        case SDL_RENDER_DEVICE_RESET:
            // The textures went with the old device; show() makes new ones.
            state_.textures.forget();
            show();
            return;
        case SDL_RENDER_TARGETS_RESET: show(); return;
        default: return;
    }
}

void WindowPlatform::handle_key_down(const SDL_KeyboardEvent& event, KeyQueue& keys) {
    const window::KeyInput input{event.keysym.sym, event.keysym.scancode, event.keysym.mod};
    const window::WindowKey own = window::window_key(input);
    if (own != window::WindowKey::none) {
        state_.drop_text = true;
        // A held key repeats; the window acts once per press.
        if (event.repeat != 0) return;
        if (own == window::WindowKey::toggle_full_screen) toggle_full_screen();
        if (own == window::WindowKey::save_screen) save_screen();
        return;
    }
    const window::KeyDown down = window::translate_key_down(input);
    if (down.key) keys.push(*down.key);
    state_.drop_text = !down.text_follows;
}

void WindowPlatform::handle_text(const char* utf8, KeyQueue& keys) {
    if (state_.drop_text) {
        state_.drop_text = false;
        return;
    }
    for (const std::uint8_t code : charset::utf8_to_cp437_keys(utf8)) keys.push({code, 0});
}

void WindowPlatform::handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: throw StopRequested{};
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (state_.refit_after_full_screen && !full_screen()) {
                state_.refit_after_full_screen = false;
                follow_mode(state_.picture);
            } else if (!full_screen() &&
                       (event.data1 != state_.requested_size.width_px ||
                        event.data2 != state_.requested_size.height_px)) {
                // A size other than the one asked for was given by the user
                // or the window manager, and is kept from then on.
                state_.user_sized = true;
            }
            show();
            return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: show(); return;
        default: return;
    }
}

void WindowPlatform::toggle_full_screen() {
    if (!state_.managed) {
        toggle_own_full_screen();
        show();
        return;
    }
    const bool leaving = full_screen();
    SDL_SetWindowFullscreen(state_.window.get(), leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The window manager gives the window back a size of its choosing a
    // moment later; the window is fitted to the mode (which may have changed
    // while the screen was full) once that size has come.
    state_.refit_after_full_screen = leaving;
    show();
}

// A window manager frames the window only once it is shown, and tells the
// frame's size a moment later. Then the window is fitted once more, so that
// the frame too lies on the desktop where the guessed allowance was wrong.
void WindowPlatform::settle_frame() {
    if (state_.frame_settled || !state_.managed || !state_.window) return;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (SDL_GetWindowBordersSize(state_.window.get(), &top, &left, &bottom, &right) != 0) return;
    if (top + left + bottom + right == 0) return;
    state_.frame_settled = true;
    if (state_.user_sized || full_screen()) return;
    place(fitted(state_.picture));
}

// Without a window manager a full-screen request is not carried out (the
// window would stay as it is while SDL draws for the whole screen), so the
// window covers the screen itself, and goes back where it was.
void WindowPlatform::toggle_own_full_screen() {
    if (state_.own_full_screen) {
        state_.own_full_screen = false;
        const Rect& before = state_.before_full_screen;
        SDL_SetWindowPosition(state_.window.get(), before.x, before.y);
        // The mode may have changed while the screen was full.
        place(state_.user_sized ? Size{before.width_px, before.height_px} : fitted(state_.picture));
        return;
    }
    const int display = std::max(SDL_GetWindowDisplayIndex(state_.window.get()), 0);
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(display, &screen) != 0) return;
    Rect& before = state_.before_full_screen;
    SDL_GetWindowPosition(state_.window.get(), &before.x, &before.y);
    SDL_GetWindowSize(state_.window.get(), &before.width_px, &before.height_px);
    state_.own_full_screen = true;
    SDL_SetWindowPosition(state_.window.get(), screen.x, screen.y);
    SDL_SetWindowSize(state_.window.get(), screen.w, screen.h);
}

// Saves the screen as it is shown, at its native size, in the current folder.
// A failure is told on standard error and the show goes on.
void WindowPlatform::save_screen() {
    if (!state_.frame) return;
    try {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const std::vector<std::uint8_t> picture =
            codecs::encode_png(vga::render_frame(*state_.frame, state_.shown_blink_visible));
        window::save_screen_file(".", local, std::as_bytes(std::span(picture)));
    } catch (const std::exception& e) {
        std::cerr << "torveld: the screen was not saved: " << e.what() << '\n';
    }
}

TimeOfDay WindowPlatform::time_of_day() { return host::local_time_of_day(); }

void WindowPlatform::close() {
    if (!state_.video_started) return;
    SDL_StopTextInput();
    state_.interrupts.reset();
    state_.textures.forget();
    state_.renderer.reset();
    state_.window.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    state_ = WindowState{};
}

}  // namespace

bool window_works(char* reason, std::size_t reason_size) {
    const auto fail = [&](const std::string& why) {
        std::snprintf(reason, reason_size, "%s", why.c_str());
        return false;
    };
    if (const std::string why = start_video(); !why.empty()) return fail(why);
    // A server may accept SDL yet offer nothing it can draw on; only a
    // window with its renderer tells.
    std::string why;
    SDL_Window* window = SDL_CreateWindow(window_title, 0, 0, first_picture.width_px, first_picture.height_px,
                                          SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window != nullptr ? make_renderer(window) : nullptr;
    if (window == nullptr) why = std::string("cannot open a window: ") + SDL_GetError();
    else if (renderer == nullptr) why = std::string("cannot draw in a window on this display (") + SDL_GetError() + ")";
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return why.empty() || fail(why);
}

std::unique_ptr<Platform> make_window_platform(const WindowOptions& options) {
    return std::make_unique<WindowPlatform>(options);
}

}  // namespace torveld::platform
