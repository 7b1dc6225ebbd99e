// The least an SDL2 program does to draw in a window, as the window's start
// does it: SDL's video on X11 with the frame buffer of its own (no renderer),
// started in the same environment as the show's (no Compose table, no
// D-Bus), a window of the size given, its surface filled and put once. Then
// it waits to be ended. It is the floor under the show's first drawing that
// SDL itself sets (bench/window_start.sh).
//
//   torveld_sdl_floor [WIDTH HEIGHT]     (default: 1440 1080)
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 1440;
    const int height = argc > 2 ? std::atoi(argv[2]) : 1080;
    ::setenv("XCOMPOSEFILE", "/dev/null", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "none:", 1);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "none:", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, width, height, 0);
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) return 1;
    std::memset(surface->pixels, 0x40, static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h));
    SDL_UpdateWindowSurface(window);
    ::pause();
    return 0;
}
