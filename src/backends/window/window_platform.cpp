// The window back end over SDL2: one window of one size for the whole show,
// the page drawn into it by the window itself (window_canvas.h), its events
// waited for to the microsecond (event_wait.h) on the X connection
// (x_connection.h).
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/local_clock.h"
#include "pc/charset/cp437.h"
#include "codecs/png.h"
#include "scaling/picture_geometry.h"
#include "pc/vga/blink_clock.h"
#include "pc/vga/rasterise.h"
#include "platform/open_or_give_back.h"
#include "platform/platform_error.h"
#include "backends/window/console_streams.h"
#include "backends/window/event_wait.h"
#include "backends/window/frame_borders.h"
#include "backends/window/interrupt_keys.h"
#include "backends/window/key_translation.h"
#include "backends/window/screen_file.h"
#include "backends/window/video_start.h"
#include "backends/window/window_canvas.h"
#include "backends/window/window_manager.h"
#include "backends/window/window_platform.h"
#include "backends/window/x_connection.h"

namespace torveld::platform {

namespace {

using scaling::Rect;
using scaling::Size;

constexpr const char* window_title = "torveld";
constexpr std::uint8_t ctrl_c = 3;

// The window's size before it is fitted to the desktop.
constexpr Size first_size = scaling::every_mode;
// How long a window manager may take to show the window before the window
// counts as one that cannot be had: one that is stopped, or keeps the window
// to itself, never does.
constexpr std::chrono::milliseconds map_limit{3000};
// Where no descriptor of the display is known (a video driver other than
// X11), SDL waits for its events, this long at most at a time, so that an
// interrupt is seen soon after it comes.
constexpr int driver_wait_slice_ms = 10;

using window::FrameBorders;

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};

// Everything the window back end keeps from open() to close(), which puts it
// back as it was made. The window comes before its connection, which close()
// lets go of first.
struct WindowState {
    bool video_started = false;
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    std::unique_ptr<window::XConnection> connection;  // on X11 only
    window::WindowCanvas canvas;
    std::unique_ptr<window::InterruptKeys> interrupts;
    std::uint64_t opened_ms = 0;   // the blink clock's start

    std::optional<Frame> frame;    // the last frame presented
    bool blinks = false;           // whether that frame has blinking characters
    bool shown_blink_visible = true;
    Size requested_size;           // the window size last asked for
    bool user_sized = false;       // the window was resized by hand: keep its size
    bool drop_text = false;        // the next text event belongs to a key already handled
    bool managed = true;           // a window manager frames, places and fills the screen with the window
    bool own_full_screen = false;  // the window covers the screen by itself, with no window manager to do it
    bool frame_settled = false;    // the window was fitted to its real frame, once the window manager told it
    FrameBorders frame_borders;    // that frame, as first told: a full-screen window has none for a while
    bool refit_after_full_screen = false;  // give the window its size again once it is back from full screen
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
    void pump_us(KeyQueue& keys, std::int64_t timeout_us) override;
    TimeOfDay time_of_day() override;
    [[nodiscard]] bool standard_input_is_console() const override { return input_is_console_; }
    [[nodiscard]] bool standard_output_is_console() const override { return output_is_console_; }
    void close() override;

private:
    void take_over();
    void show_window();
    [[nodiscard]] std::uint64_t elapsed_ms() const { return SDL_GetTicks64() - state_.opened_ms; }
    [[nodiscard]] bool full_screen() const;
    [[nodiscard]] Rect client_area() const;
    [[nodiscard]] Size room() const;
    [[nodiscard]] Size fitted() const;
    void place(Size size);
    void throw_if_lost() const;

    bool take_waiting_events(KeyQueue& keys);
    void wait_for_host(std::chrono::steady_clock::time_point until, bool forever);
    [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> next_blink_turn() const;
    void handle(const SDL_Event& event, KeyQueue& keys);
    void handle_key_down(const SDL_KeyboardEvent& event, KeyQueue& keys);
    void handle_text(const char* utf8, KeyQueue& keys);
    void handle_window_event(const SDL_WindowEvent& event);
    void show_blink_turn();
    void show();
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
    if (const std::string why = window::start_video_for_window(); !why.empty()) throw PlatformError(why);
    state_.video_started = true;
    // Made hidden, so that it is shown only once it has a size and place
    // that fit the desktop it is on.
    state_.window.reset(SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         first_size.width_px, first_size.height_px,
                                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!state_.window) throw PlatformError(std::string("cannot open a window: ") + SDL_GetError());
    SDL_Window* window = state_.window.get();
    state_.connection = window::XConnection::of(window);
    // The X server keeps the blink's patches where the window draws into
    // SDL's frame buffer of its own, not through a renderer.
    if (const char* accelerated = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        state_.connection && accelerated != nullptr && std::string(accelerated) == "0") {
        state_.canvas.use_store(window::x_patch_store(window));
    }
    state_.managed = window::has_window_manager(window);
    state_.requested_size = fitted();
    const Rect area = client_area();
    SDL_SetWindowSize(window, state_.requested_size.width_px, state_.requested_size.height_px);
    SDL_SetWindowPosition(window, area.x + (area.width_px - state_.requested_size.width_px) / 2,
                          area.y + (area.height_px - state_.requested_size.height_px) / 2);
    show_window();
    if (SDL_GetWindowSurface(window) == nullptr) {
        throw PlatformError(std::string("cannot draw in the window: ") + SDL_GetError());
    }
    if (!charset::cp437_available()) {
        throw PlatformError("cannot read typed text as code page 437: iconv has no CP437 conversion");
    }
    state_.interrupts = std::make_unique<window::InterruptKeys>();
    SDL_StartTextInput();
    state_.opened_ms = SDL_GetTicks64();
    show();
    throw_if_lost();
}

// SDL shows a window on X11 only once the window manager has mapped it, and
// waits for that without limit; the window is mapped first here, with a time
// limit, so that SDL finds it mapped.
void WindowPlatform::show_window() {
    if (state_.connection) state_.connection->paint_black_background();
    if (state_.connection && !state_.connection->map_within(map_limit)) {
        if (state_.connection->lost()) throw PlatformError(window::display_named() + " went away");
        throw PlatformError("the window manager did not show the window (waited " +
                            std::to_string(map_limit.count()) + " ms)");
    }
    SDL_ShowWindow(state_.window.get());
}

// The part of the desktop the window's own area may take: the usable bounds
// of its display (without panels) less its frame.
Rect WindowPlatform::client_area() const {
    const int display = std::max(SDL_GetWindowDisplayIndex(state_.window.get()), 0);
    SDL_Rect usable{0, 0, first_size.width_px, first_size.height_px};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
    FrameBorders now;
    const bool told = state_.managed &&
                      SDL_GetWindowBordersSize(state_.window.get(), &now.top, &now.left, &now.bottom, &now.right) == 0;
    const FrameBorders b = window::frame_to_fit(state_.managed, told ? std::optional(now) : std::nullopt,
                                                state_.frame_settled ? std::optional(state_.frame_borders) : std::nullopt);
    return {usable.x + b.left, usable.y + b.top, std::max(usable.w - b.left - b.right, 1),
            std::max(usable.h - b.top - b.bottom, 1)};
}

Size WindowPlatform::room() const {
    const Rect area = client_area();
    return {area.width_px, area.height_px};
}

// The one window of the whole show: as --scale asks, or the largest that
// fits the desktop.
Size WindowPlatform::fitted() const {
    return scaling::fitted_show_window(options_.keep_aspect, options_.scale, room());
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

// After the connection broke nothing more is asked of SDL: the show is told.
void WindowPlatform::throw_if_lost() const {
    if (!state_.connection || !state_.connection->lost()) return;
    if (state_.connection->window_destroyed()) {
        throw DisplayLost("the window on " + window::display_named() + " was destroyed from outside");
    }
    throw DisplayLost(window::display_named() + " went away");
}

void WindowPlatform::present(const Frame& frame) {
    if (!state_.window) return;
    throw_if_lost();
    // The screen as it is already shown.
    if (state_.frame && state_.frame->generation == frame.generation) return;
    state_.frame = frame;
    state_.blinks = vga::frame_blinks(frame);
    // A new mode keeps the window as it is: each page fills it.
    show();
    throw_if_lost();
}

bool WindowPlatform::full_screen() const {
    return state_.own_full_screen ||
           (state_.window && (SDL_GetWindowFlags(state_.window.get()) & SDL_WINDOW_FULLSCREEN) != 0);
}

void WindowPlatform::show() {
    if (!state_.window) return;
    if (!state_.frame) {
        // On X11 the server paints the window black before the first page;
        // elsewhere the window draws it.
        if (!state_.connection) state_.canvas.draw_blank(state_.window.get());
        return;
    }
    // A screen without blinking characters looks the same in both phases,
    // and is kept in one.
    state_.shown_blink_visible = !state_.blinks || vga::blink_visible(elapsed_ms());
    state_.canvas.draw(state_.window.get(), *state_.frame, state_.shown_blink_visible, options_.keep_aspect);
}

void WindowPlatform::show_blink_turn() {
    if (state_.blinks && vga::blink_visible(elapsed_ms()) != state_.shown_blink_visible) show();
}

// When the next blink turn is due, for a screen that blinks.
std::optional<std::chrono::steady_clock::time_point> WindowPlatform::next_blink_turn() const {
    if (!state_.blinks) return std::nullopt;
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(vga::ms_to_next_blink(elapsed_ms()));
}

void WindowPlatform::pump(KeyQueue& keys, int timeout_ms) {
    pump_us(keys, timeout_ms < 0 ? wait_forever_us : std::int64_t{timeout_ms} * 1000);
}

// The wait is timed to the nanosecond (event_wait.h), so that a pause ends on
// its deadline, not up to a millisecond after it as SDL's own wait would.
void WindowPlatform::pump_us(KeyQueue& keys, std::int64_t timeout_us) {
    if (!state_.window) return;
    throw_if_lost();
    const auto start = std::chrono::steady_clock::now();
    const bool forever = timeout_us < 0;
    const auto until = start + std::chrono::microseconds(forever ? 0 : timeout_us);
    bool any = false;
    for (;;) {
        // Acting first, then taking the events, leaves none read from the
        // connection and unseen while the wait sleeps on its descriptor.
        settle_frame();
        show_blink_turn();
        any = take_waiting_events(keys) || any;
        throw_if_lost();
        if (any || timeout_us == 0) return;
        if (!forever && std::chrono::steady_clock::now() >= until) return;
        // Blinking goes on while the show waits.
        const auto turn = next_blink_turn();
        if (forever && !turn) {
            wait_for_host(until, true);
        } else {
            wait_for_host(!turn ? until : forever ? *turn : std::min(until, *turn), false);
        }
    }
}

// Sleeps until the display or an interrupt has something, or until `until`
// (unless `forever`).
void WindowPlatform::wait_for_host(std::chrono::steady_clock::time_point until, bool forever) {
    const auto left = [&] {
        return forever ? std::chrono::nanoseconds(-1)
                       : std::max(std::chrono::nanoseconds(0), until - std::chrono::steady_clock::now());
    };
    const int interrupts = state_.interrupts ? state_.interrupts->descriptor() : -1;
    if (state_.connection) {
        const std::array<int, 2> descriptors{state_.connection->descriptor(), interrupts};
        window::wait_readable(descriptors, left());
        return;
    }
    // No descriptor of the display is known: SDL waits for its events, in
    // slices; the part of a millisecond at the end is waited for exactly.
    const std::chrono::nanoseconds rest = left();
    const auto whole_ms = std::chrono::duration_cast<std::chrono::milliseconds>(rest).count();
    if (rest.count() < 0 || whole_ms >= 1) {
        const int slice = rest.count() < 0 ? driver_wait_slice_ms
                                           : static_cast<int>(std::min<std::int64_t>(whole_ms, driver_wait_slice_ms));
        SDL_WaitEventTimeout(nullptr, slice);
        return;
    }
    const std::array<int, 1> descriptors{interrupts};
    window::wait_readable(descriptors, rest);
}

bool WindowPlatform::take_waiting_events(KeyQueue& keys) {
    bool any = false;
    if (state_.interrupts) {
        for (int n = state_.interrupts->take(); n > 0; --n) {
            keys.push({ctrl_c, 0});
            any = true;
        }
    }
    SDL_Event event;
    // Each poll may read more from the connection; the last empty one has
    // read all it holds.
    while (SDL_PollEvent(&event) == 1) {
        handle(event, keys);
        any = true;
    }
    SDL_PumpEvents();
    while (SDL_PollEvent(&event) == 1) {
        handle(event, keys);
        any = true;
    }
    return any;
}

void WindowPlatform::handle(const SDL_Event& event, KeyQueue& keys) {
    switch (event.type) {
        case SDL_QUIT: throw StopRequested{};
        case SDL_KEYDOWN: handle_key_down(event.key, keys); return;
        case SDL_KEYUP: state_.drop_text = false; return;
        case SDL_TEXTINPUT: handle_text(event.text.text, keys); return;
        case SDL_WINDOWEVENT: handle_window_event(event.window); return;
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
            // A new size has a new surface, drawn whole; one told after the
            // surface was made for it is already drawn.
            if (!state_.canvas.still_drawn(state_.window.get())) state_.canvas.forget();
            if (state_.refit_after_full_screen && !full_screen()) {
                state_.refit_after_full_screen = false;
                if (!state_.user_sized) place(state_.requested_size);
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
            // The server lost what the window showed; it is all still drawn.
            if (!state_.canvas.repaint(state_.window.get())) show();
            return;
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
    // moment later; the window is given its own size again once that has
    // come.
    state_.refit_after_full_screen = leaving;
    show();
}

// A window manager frames the window only once it is shown, and tells the
// frame's size a moment later. Then the window is fitted once more, so that
// the frame too lies on the desktop where the guessed allowance was wrong.
void WindowPlatform::settle_frame() {
    if (state_.frame_settled || !state_.managed || !state_.window) return;
    FrameBorders b;
    if (SDL_GetWindowBordersSize(state_.window.get(), &b.top, &b.left, &b.bottom, &b.right) != 0) return;
    if (b.none()) return;
    state_.frame_borders = b;
    state_.frame_settled = true;
    if (state_.user_sized || full_screen()) return;
    place(fitted());
}

// Without a window manager a full-screen request is not carried out (the
// window would stay as it is while SDL draws for the whole screen), so the
// window covers the screen itself, and goes back where it was.
void WindowPlatform::toggle_own_full_screen() {
    if (state_.own_full_screen) {
        state_.own_full_screen = false;
        const Rect& before = state_.before_full_screen;
        SDL_SetWindowPosition(state_.window.get(), before.x, before.y);
        place({before.width_px, before.height_px});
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
    state_.interrupts.reset();
    if (state_.connection && state_.connection->lost()) {
        // Destroying the window or quitting SDL would wait for the server
        // without end: what SDL holds of a display that has gone is left to
        // the end of the process, which follows.
        [[maybe_unused]] SDL_Window* abandoned = state_.window.release();
        state_.canvas.abandon_store();
        state_.connection.reset();
        state_ = WindowState{};
        return;
    }
    SDL_StopTextInput();
    // What the server keeps for the canvas goes before the connection.
    state_.canvas.use_store(nullptr);
    state_.connection.reset();
    state_.window.reset();
    window::quit_video();
    state_ = WindowState{};
}

}  // namespace

bool window_works(char* reason, std::size_t reason_size) {
    const auto fail = [&](const std::string& why) {
        std::snprintf(reason, reason_size, "%s", why.c_str());
        return false;
    };
    if (const std::string why = window::start_video_for_window(); !why.empty()) return fail(why);
    // A server may accept SDL yet offer nothing it can draw on (a visual of
    // 8 bits a pixel); only a window with its frame buffer tells.
    std::string why;
    SDL_Window* window =
        SDL_CreateWindow(window_title, 0, 0, first_size.width_px, first_size.height_px, SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        why = std::string("cannot open a window: ") + SDL_GetError();
    } else if (SDL_GetWindowSurface(window) == nullptr) {
        why = std::string("cannot draw in a window on this display (") + SDL_GetError() + ")";
    }
    if (window != nullptr) SDL_DestroyWindow(window);
    window::quit_video();
    return why.empty() || fail(why);
}

std::unique_ptr<Platform> make_window_platform(const WindowOptions& options) {
    return std::make_unique<WindowPlatform>(options);
}

}  // namespace torveld::platform
