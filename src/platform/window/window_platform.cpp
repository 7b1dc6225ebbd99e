// The window back end over SDL2: one window showing the screen scaled into it
// with nearest sampling, from a texture per blink phase (see phase_textures.h).
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/display/blink_clock.h"
#include "platform/display/long_wait.h"
#include "platform/display/picture_geometry.h"
#include "platform/local_clock.h"
#include "platform/platform_error.h"
#include "platform/vga/cp437.h"
#include "platform/vga/png.h"
#include "platform/vga/rasterise.h"
#include "platform/window/console_streams.h"
#include "platform/window/interrupt_keys.h"
#include "platform/window/key_translation.h"
#include "platform/window/phase_textures.h"
#include "platform/window/screen_file.h"
#include "platform/window/window.h"

namespace torveld::platform {

namespace {

using display::Rect;
using display::Size;

constexpr const char* window_title = "torveld";
constexpr std::uint8_t ctrl_c = 3;

// The pictures of the three modes, to choose a window that fits them all.
constexpr std::array<Size, 3> mode_pictures{{{720, 400}, {640, 480}, {640, 350}}};
constexpr Size first_picture = mode_pictures[0];
// Room left on the desktop for the window's title bar and frame.
constexpr int decoration_allowance_px = 64;
constexpr std::uint32_t error_pause_ms = 50;

bool is_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The display servers named in the environment, as SDL video drivers. SDL
// alone would fall back to drawing off screen, where nobody sees the window.
std::string display_servers() {
    std::string drivers;
    if (is_set("DISPLAY")) drivers = "x11";
    if (is_set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    return drivers;
}

// Whether SDL may look for a display: a server is named, or the user chose
// an SDL video driver of their own.
bool choose_video_drivers() {
    if (is_set("SDL_VIDEODRIVER")) return true;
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

// Whether the renderer draws through OpenGL that is itself done on the CPU
// (Mesa's llvmpipe or softpipe, as under Xvfb or in a plain virtual machine).
bool uses_software_gl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned gl_renderer = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get_string != nullptr ? get_string(gl_renderer) : nullptr;
    if (name == nullptr) return false;
    const std::string_view gl(reinterpret_cast<const char*>(name));
    return gl.find("llvmpipe") != gl.npos || gl.find("softpipe") != gl.npos ||
           gl.find("Software Rasterizer") != gl.npos;
}

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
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
    [[nodiscard]] std::uint64_t elapsed_ms() const { return SDL_GetTicks64() - opened_ms_; }
    [[nodiscard]] bool blinks() const;
    [[nodiscard]] bool full_screen() const;
    int choose_scale() const;

    bool take_waiting_events(KeyQueue& keys);
    void handle(const SDL_Event& event, KeyQueue& keys);
    void handle_key_down(const SDL_KeyboardEvent& event, KeyQueue& keys);
    void handle_text(const char* utf8, KeyQueue& keys);
    void handle_window_event(const SDL_WindowEvent& event);
    void show_blink_turn();
    void show();
    void follow_mode(Size picture);
    void toggle_full_screen();
    void save_screen();

    WindowOptions options_;
    bool input_is_console_;
    bool output_is_console_;
    bool video_started_ = false;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    window::PhaseTextures textures_;
    std::optional<window::InterruptKeys> interrupts_;
    std::uint32_t interrupt_event_ = 0;

    std::optional<Frame> frame_;   // the last frame presented
    Size picture_ = first_picture; // its native size
    bool shown_blink_visible_ = true;
    int scale_ = 1;
    Size requested_size_;          // the window size last asked for
    bool user_sized_ = false;      // the window was resized by hand: keep its size
    bool drop_text_ = false;       // the next text event belongs to a key already handled
    std::uint64_t opened_ms_ = 0;
};

void WindowPlatform::open() {
    if (video_started_) return;
    if (!choose_video_drivers()) {
        throw PlatformError("no display server for a window (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    }
    set_hints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw PlatformError(std::string("no display server can be reached for a window (") + SDL_GetError() + ")");
    }
    video_started_ = true;
    scale_ = choose_scale();
    requested_size_ = display::window_size(first_picture, options_.keep_aspect, scale_);
    window_.reset(SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   requested_size_.width_px, requested_size_.height_px,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) throw PlatformError(std::string("cannot open a window: ") + SDL_GetError());
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (renderer_ && !is_set("SDL_RENDER_DRIVER") && uses_software_gl(renderer_.get())) {
        // A GL done on the CPU costs many times what SDL's own software
        // renderer does for the same picture (every blink turn is a whole
        // frame through it), so it is given up for that one, drawing straight
        // into the window's own frame buffer.
        renderer_.reset();
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!renderer_) throw PlatformError(std::string("cannot draw in the window: ") + SDL_GetError());
    if (!vga::cp437_available()) {
        throw PlatformError("cannot read typed text as code page 437: iconv has no CP437 conversion");
    }
    interrupt_event_ = SDL_RegisterEvents(1);
    if (interrupt_event_ != static_cast<std::uint32_t>(-1)) interrupts_.emplace(interrupt_event_);
    SDL_StartTextInput();
    opened_ms_ = SDL_GetTicks64();
    show();
}

int WindowPlatform::choose_scale() const {
    if (options_.scale >= 1) return std::min(options_.scale, display::max_scale);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const Size room{usable.w, usable.h - decoration_allowance_px};
    int scale = display::max_scale;
    for (const Size picture : mode_pictures) {
        scale = std::min(scale, display::fitting_scale(picture, options_.keep_aspect, room));
    }
    return scale;
}

void WindowPlatform::present(const Frame& frame) {
    if (!window_) return;
    // The screen as it is already shown.
    if (frame_ && frame_->generation == frame.generation) return;
    frame_ = frame;
    const Size picture = display::native_size(frame);
    if (picture != picture_) {
        picture_ = picture;
        follow_mode(picture);
    }
    show();
}

// A new mode gets the window of its own size at the same scale, as a monitor
// follows the mode, unless the user has sized the window or it fills the screen.
void WindowPlatform::follow_mode(Size picture) {
    if (user_sized_ || full_screen()) return;
    requested_size_ = display::window_size(picture, options_.keep_aspect, scale_);
    SDL_SetWindowSize(window_.get(), requested_size_.width_px, requested_size_.height_px);
}

bool WindowPlatform::blinks() const {
    if (!frame_ || !frame_->is_text()) return false;
    return std::any_of(frame_->cells.begin(), frame_->cells.end(),
                       [](const TextCell& c) { return c.foreground >= 16; });
}

bool WindowPlatform::full_screen() const {
    return window_ && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowPlatform::show() {
    if (!renderer_) return;
    SDL_Renderer* r = renderer_.get();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (frame_) {
        // A screen without blinking characters looks the same in both
        // phases, and is kept in one.
        shown_blink_visible_ = !blinks() || display::blink_visible(elapsed_ms());
        // The drawable area in pixels, larger than the window's size on HiDPI.
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(r, &width, &height);
        const Rect place = display::picture_rect({width, height}, picture_, options_.keep_aspect);
        textures_.draw(r, *frame_, shown_blink_visible_, place);
    }
    SDL_RenderPresent(r);
}

void WindowPlatform::show_blink_turn() {
    if (blinks() && display::blink_visible(elapsed_ms()) != shown_blink_visible_) show();
}

void WindowPlatform::pump(KeyQueue& keys, int timeout_ms) {
    if (!window_) return;
    const bool had_events = take_waiting_events(keys);
    show_blink_turn();
    if (had_events || timeout_ms == 0) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Wake for the next blink turn too, so blinking goes on while the show
        // waits, and a little before a long wait's deadline, whose rest is
        // then waited exactly.
        int wait_ms = -1;
        if (timeout_ms != wait_forever_ms) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return;
            wait_ms = display::first_wait_ms(static_cast<int>(left.count()));
        }
        if (blinks()) {
            const int blink_ms = static_cast<int>(display::ms_to_next_blink(elapsed_ms()));
            wait_ms = wait_ms < 0 ? blink_ms : std::min(wait_ms, blink_ms);
        }
        SDL_Event event;
        // SDL takes a timeout of 0 as "do not wait" and -1 as "no limit".
        if (SDL_WaitEventTimeout(&event, wait_ms < 0 ? -1 : std::max(wait_ms, 1)) == 1) {
            handle(event, keys);
            take_waiting_events(keys);
            show_blink_turn();
            return;
        }
        // A wait without limit ends only with an event; ending without one is
        // an error of the display, and a pause keeps this loop from spinning.
        if (wait_ms < 0) SDL_Delay(error_pause_ms);
        show_blink_turn();
    }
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
    if (event.type == interrupt_event_) {
        keys.push({ctrl_c, 0});
        return;
    }
    switch (event.type) {
        case SDL_QUIT: throw StopRequested{};
        case SDL_KEYDOWN: handle_key_down(event.key, keys); return;
        case SDL_KEYUP: drop_text_ = false; return;
        case SDL_TEXTINPUT: handle_text(event.text.text, keys); return;
        case SDL_WINDOWEVENT: handle_window_event(event.window); return;
        case SDL_RENDER_DEVICE_RESET:
            // The textures went with the old device; show() makes new ones.
            textures_.forget();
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
        drop_text_ = true;
        // A held key repeats; the window acts once per press.
        if (event.repeat != 0) return;
        if (own == window::WindowKey::toggle_full_screen) toggle_full_screen();
        if (own == window::WindowKey::save_screen) save_screen();
        return;
    }
    const window::KeyDown down = window::translate_key_down(input);
    if (down.key) keys.push(*down.key);
    drop_text_ = !down.text_follows;
}

void WindowPlatform::handle_text(const char* utf8, KeyQueue& keys) {
    if (drop_text_) {
        drop_text_ = false;
        return;
    }
    for (const std::uint8_t code : vga::utf8_to_cp437_keys(utf8)) keys.push({code, 0});
}

void WindowPlatform::handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE: throw StopRequested{};
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A size other than the one asked for was given by the user or
            // the window manager, and is kept from then on.
            if (!full_screen() && (event.data1 != requested_size_.width_px || event.data2 != requested_size_.height_px)) {
                user_sized_ = true;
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
    const bool leaving = full_screen();
    SDL_SetWindowFullscreen(window_.get(), leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // The mode may have changed while the screen was full.
    if (leaving) follow_mode(picture_);
    show();
}

// Saves the screen as it is shown, at its native size, in the current folder.
// A failure is told on standard error and the show goes on.
void WindowPlatform::save_screen() {
    if (!frame_) return;
    std::filesystem::path path;
    try {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        path = window::create_screen_file(".", local);
        vga::write_png(path, vga::render_frame(*frame_, shown_blink_visible_));
    } catch (const std::exception& e) {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove(path, ignored);
        std::cerr << "torveld: the screen was not saved: " << e.what() << '\n';
    }
}

TimeOfDay WindowPlatform::time_of_day() { return local_time_of_day(); }

void WindowPlatform::close() {
    if (video_started_) {
        SDL_StopTextInput();
        interrupts_.reset();
        textures_.forget();
        renderer_.reset();
        window_.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        video_started_ = false;
    }
}

}  // namespace

bool window_available() {
    if (!choose_video_drivers()) return false;
    set_hints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    return true;
}

std::unique_ptr<Platform> make_window_platform(const WindowOptions& options) {
    return std::make_unique<WindowPlatform>(options);
}

}  // namespace torveld::platform
