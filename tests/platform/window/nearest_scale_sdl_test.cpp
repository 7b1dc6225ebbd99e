// The picture scaled by nearest sampling gives the same pixels as SDL's own
// software stretch at the window's real sizes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pc/scaling/nearest_scale.h"
#include "test_pictures.h"

namespace torveld::scaling {
namespace {

using test::noise_picture;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface make_surface(Size size) {
    return Surface(SDL_CreateRGBSurfaceWithFormat(0, size.width_px, size.height_px, 32, SDL_PIXELFORMAT_RGB888));
}

TEST(ScaleNearestLikeSdl, MatchesSdlsSoftwareStretchAtTheWindowsSizes) {
    struct Case {
        Size picture;
        Size place;
    };
    const std::vector<Case> cases = {
        {{720, 400}, {1067, 800}},   // text mode 4:3 at scale 2
        {{720, 400}, {1600, 1200}},  // text mode 4:3 at scale 3
        {{640, 350}, {933, 700}},    // mode 9 4:3 at scale 2
        {{640, 480}, {2560, 1440}},  // full screen on a wide display, fractional
        {{720, 400}, {3840, 2160}},  // full screen at 4K, fractional
        {{640, 480}, {533, 400}},    // shrunk into a small window
    };
    for (const Case& c : cases) {
        const vga::IndexedImage image = noise_picture(c.picture, static_cast<unsigned>(c.place.width_px));
        const Surface native = make_surface(c.picture);
        const Surface sdl = make_surface(c.place);
        const Surface ours = make_surface(c.place);
        ASSERT_TRUE(native && sdl && ours) << SDL_GetError();
        scale_nearest(image, c.picture, Sampling::fixed_point_steps, static_cast<std::uint32_t*>(native->pixels),
                      static_cast<std::size_t>(native->pitch) / 4);
        ASSERT_EQ(SDL_SetSurfaceBlendMode(native.get(), SDL_BLENDMODE_NONE), 0);
        ASSERT_EQ(SDL_BlitScaled(native.get(), nullptr, sdl.get(), nullptr), 0) << SDL_GetError();
        scale_nearest(image, c.place, Sampling::fixed_point_steps, static_cast<std::uint32_t*>(ours->pixels), static_cast<std::size_t>(ours->pitch) / 4);
        int differing = 0;
        for (int y = 0; y < c.place.height_px; ++y) {
            const auto* a = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(sdl->pixels) + y * sdl->pitch);
            const auto* b = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(ours->pixels) + y * ours->pitch);
            for (int x = 0; x < c.place.width_px; ++x) differing += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
        }
        EXPECT_EQ(differing, 0) << c.picture.width_px << "x" << c.picture.height_px << " to " << c.place.width_px << "x"
                                << c.place.height_px;
    }
}

}  // namespace
}  // namespace torveld::scaling
