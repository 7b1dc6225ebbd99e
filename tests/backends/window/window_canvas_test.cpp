// The window's drawing into its surface, on SDL's dummy video driver (a
// surface in memory): whatever it redraws and whatever it leaves, the surface
// always equals a whole drawing of the frame shown, and a blink turn or a
// small change rewrites only the part that changes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "scaling/coverage_scale.h"
#include "pc/vga/colours.h"
#include "pc/vga/rasterise.h"
#include "backends/window/window_canvas.h"

namespace torveld::platform::window {
namespace {

using scaling::Rect;
using scaling::Size;

constexpr std::uint32_t poison = 0x00ABCDEFu;

std::array<Rgb, 16> standard_palette() {
    std::array<Rgb, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const vga::Level63 c = vga::standard_colours[i];
        palette[i] = {static_cast<std::uint8_t>(c.r * 255 / 63), static_cast<std::uint8_t>(c.g * 255 / 63),
                      static_cast<std::uint8_t>(c.b * 255 / 63)};
    }
    return palette;
}

// A text screen of letters in a few colours, with a blinking word.
Frame text_frame() {
    Frame frame;
    frame.palette = standard_palette();
    for (int i = 0; i < frame.columns * frame.rows; ++i) {
        frame.cells.push_back({static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(7 + i % 5),
                               static_cast<std::uint8_t>(1)});
    }
    for (int column = 11; column <= 16; ++column) frame.cells[18 * 80 + column - 1].foreground = 16 + 15;
    frame.generation = 1;
    return frame;
}

Frame map_frame() {
    Frame frame;
    frame.mode = 12;
    frame.width_px = 640;
    frame.height_px = 480;
    frame.palette = standard_palette();
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) frame.pixels.push_back(static_cast<std::uint8_t>((x / 7 + y / 5) % 16));
    }
    frame.printed.assign(80 * 30, PrintedGlyph{});
    frame.columns = 80;
    frame.rows = 30;
    frame.generation = 9;
    return frame;
}

class WindowCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("canvas", 0, 0, 1000, 700, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_NE(SDL_GetWindowSurface(window_), nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Surface* surface() const { return SDL_GetWindowSurface(window_); }
    std::uint32_t& pixel(int x, int y) const {
        SDL_Surface* s = surface();
        return *reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4);
    }
    // The surface as a whole drawing leaves it: black, with the page scaled
    // by coverage at its place. Counts the pixels that differ.
    int differing_from_whole(const Frame& frame, bool blink_visible, bool keep_aspect) const {
        SDL_Surface* s = surface();
        const Size size{s->w, s->h};
        const Rect place = scaling::page_rect(size, scaling::native_size(frame), keep_aspect);
        std::vector<std::uint32_t> page(static_cast<std::size_t>(place.width_px * place.height_px));
        scaling::scale_covering(vga::render_frame(frame, blink_visible), {place.width_px, place.height_px},
                                {0, 0, place.width_px, place.height_px}, page.data(),
                                static_cast<std::size_t>(place.width_px));
        int differing = 0;
        for (int y = 0; y < size.height_px; ++y) {
            for (int x = 0; x < size.width_px; ++x) {
                const bool inside = x >= place.x && x < place.x + place.width_px && y >= place.y &&
                                    y < place.y + place.height_px;
                const std::uint32_t due =
                    inside ? page[static_cast<std::size_t>((y - place.y) * place.width_px + x - place.x)] : 0;
                differing += (pixel(x, y) & 0xFFFFFFu) != (due & 0xFFFFFFu);
            }
        }
        return differing;
    }

    SDL_Window* window_ = nullptr;
    WindowCanvas canvas_;
};

TEST_F(WindowCanvasTest, AFirstDrawingIsWholeAndBlackAroundThePage) {
    for (const bool keep_aspect : {true, false}) {
        WindowCanvas canvas;
        pixel(0, 0) = poison;
        canvas.draw(window_, text_frame(), true, keep_aspect);
        EXPECT_EQ(differing_from_whole(text_frame(), true, keep_aspect), 0) << keep_aspect;
    }
}

TEST_F(WindowCanvasTest, ABlinkTurnRewritesOnlyTheBlinkingWord) {
    const Frame frame = text_frame();
    canvas_.draw(window_, frame, true, true);
    // A pixel far from the blinking word: left as it is by a turn.
    pixel(900, 50) = poison;
    for (const bool visible : {false, true, false}) {
        canvas_.draw(window_, frame, visible, true);
        EXPECT_EQ(pixel(900, 50), poison);
        EXPECT_EQ(differing_from_whole(frame, visible, true), 1) << "blink visible " << visible;
    }
}

TEST_F(WindowCanvasTest, ANewScreenRewritesOnlyWhereItDiffers) {
    Frame frame = text_frame();
    canvas_.draw(window_, frame, true, true);
    pixel(900, 50) = poison;
    frame.cells[24 * 80 + 3] = {'#', 14, 4};
    frame.generation = 2;
    canvas_.draw(window_, frame, true, true);
    EXPECT_EQ(pixel(900, 50), poison);
    EXPECT_EQ(differing_from_whole(frame, true, true), 1);
    // Then its blink turns go on from the new screen.
    canvas_.draw(window_, frame, false, true);
    EXPECT_EQ(differing_from_whole(frame, false, true), 1);
}

TEST_F(WindowCanvasTest, ANewModeANewSizeOrAForgottenSurfaceDrawWhole) {
    canvas_.draw(window_, text_frame(), true, false);
    pixel(900, 50) = poison;
    canvas_.draw(window_, map_frame(), true, false);
    EXPECT_EQ(differing_from_whole(map_frame(), true, false), 0);

    pixel(900, 50) = poison;
    canvas_.forget();
    canvas_.draw(window_, map_frame(), true, false);
    EXPECT_EQ(differing_from_whole(map_frame(), true, false), 0);

    SDL_SetWindowSize(window_, 1440, 1080);
    canvas_.forget();
    canvas_.draw(window_, map_frame(), true, true);
    ASSERT_EQ(surface()->w, 1440);
    EXPECT_EQ(differing_from_whole(map_frame(), true, true), 0);
}

TEST_F(WindowCanvasTest, ARepaintDrawsNothingAnew) {
    EXPECT_FALSE(canvas_.repaint(window_));  // nothing drawn yet
    canvas_.draw(window_, text_frame(), true, true);
    pixel(900, 50) = poison;
    EXPECT_TRUE(canvas_.repaint(window_));
    EXPECT_EQ(pixel(900, 50), poison);
}

}  // namespace
}  // namespace torveld::platform::window
