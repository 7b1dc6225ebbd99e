#include "backends/window/video_start.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "backends/window/display_server.h"
#include "backends/window/start_environment.h"
#include "backends/window/x_connection.h"

namespace torveld::platform::window {

namespace {

constexpr const char* app_name = "torveld";
// How long the window, and the probe for it, try to reach an X server that
// is resetting itself, and how often: within the probe's time limit.
constexpr std::chrono::milliseconds server_reset_limit{1500};
constexpr std::chrono::milliseconds server_reset_retry{20};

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
    SDL_SetHint(SDL_HINT_APP_NAME, app_name);
}

// The window draws into its own frame buffer, which X11 keeps in memory
// shared with the server: the show changes a few rectangles a few times a
// second, so a GPU renderer buys nothing and costs tens of MiB and a dozen
// threads (more where its GL is done on the CPU). A renderer the user names
// in SDL_RENDER_DRIVER gets the frame buffer as its texture instead; other
// video drivers choose for themselves.
void choose_frame_buffer() {
    if (environment_names("SDL_RENDER_DRIVER")) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    } else if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && std::strcmp(driver, "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

}  // namespace

void quit_video() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

namespace {

// Standard error pointed at /dev/null for as long as this lives: the
// libraries SDL starts on a display write their own notes there (libdecor's
// "Couldn't open plugin directory" under Wayland), which are no words of the
// show's; SDL's own errors come through SDL_GetError. Left as it is where
// /dev/null cannot be had.
class StandardErrorMuted {
public:
    StandardErrorMuted() {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0) return;
        saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (saved_ >= 0 && ::dup2(null, STDERR_FILENO) < 0) {
            ::close(saved_);
            saved_ = -1;
        }
        ::close(null);
    }
    ~StandardErrorMuted() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    StandardErrorMuted(const StandardErrorMuted&) = delete;
    StandardErrorMuted& operator=(const StandardErrorMuted&) = delete;

private:
    int saved_ = -1;
};

// Why SDL's video could not be started, if it could not.
struct VideoStart {
    std::string why;               // empty when it started
    bool server_unreached = false;  // the display server did not take the connection
};

// Starts SDL's video on the display server the environment names.
VideoStart start_video() {
    if (!choose_video_drivers()) return {no_display_server_reason};
    set_hints();
    int started = 0;
    {
        const StandardErrorMuted muted;
        const StartEnvironment environment;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        return {std::string("no display server can be reached for a window (") + SDL_GetError() + ")", true};
    }
    if (const char* driver = SDL_GetCurrentVideoDriver(); shows_nothing(driver)) {
        std::string why = std::string("the SDL video driver ") + driver + " (SDL_VIDEODRIVER) shows no window";
        quit_video();
        return {why};
    }
    choose_frame_buffer();
    return {};
}

}  // namespace

std::string display_named() {
    if (environment_names("DISPLAY")) return std::string("the display server ") + std::getenv("DISPLAY");
    if (environment_names("WAYLAND_DISPLAY")) return std::string("the display server ") + std::getenv("WAYLAND_DISPLAY");
    return "the display server";
}

// An X server that has no client left resets itself, and refuses the
// connections that come while it does: the probe's child may have been its
// last client a moment ago, or a program that has just ended. So a start that
// a listening server did not take is tried again for a short while.
std::string start_video_for_window() {
    const auto deadline = std::chrono::steady_clock::now() + server_reset_limit;
    for (;;) {
        VideoStart start = start_video();
        if (!start.server_unreached || !local_x_server_listening(std::getenv("DISPLAY")) ||
            std::chrono::steady_clock::now() >= deadline) {
            return start.why;
        }
        std::this_thread::sleep_for(server_reset_retry);
    }
}

}  // namespace torveld::platform::window
